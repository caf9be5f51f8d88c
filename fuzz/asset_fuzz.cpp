// libFuzzer entry for one asset kind, chosen at build time (FD_FUZZ_KIND).
#include "fuzz/AssetFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  fd::fuzz::LoadAssetBytes(fd::fuzz::AssetKind::FD_FUZZ_KIND, data, size);
  return 0;
}
