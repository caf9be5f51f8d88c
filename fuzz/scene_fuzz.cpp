// libFuzzer entry for the scene loader.
#include "fuzz/SceneFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  fd::fuzz::LoadSceneBytes(data, size);
  return 0;
}
