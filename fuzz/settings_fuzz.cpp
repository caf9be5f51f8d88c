// Arbitrary bytes as the settings file: parsing must never crash, and whatever it accepts
// must be the canonical file of its values (writing them back gives the same bytes).
// Also built into the store's tests with gcc, which replay the seed corpus through it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/SettingsStore.h"

namespace {

void Check(std::string_view bytes) {
  auto values = fd::SettingsStore::Parse(bytes);
  if (values && fd::SettingsStore::Serialize(*values) != bytes) std::abort();
}

// Mutations almost never keep a checksum right, so the records behind it would go
// unexplored; the input is also tried with its checksum line recomputed (FNV-1a 64).
std::string Resealed(std::string_view bytes) {
  std::size_t at = bytes.rfind("checksum ");
  if (at != std::string_view::npos && (at == 0 || bytes[at - 1] == '\n')) bytes = bytes.substr(0, at);
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(bytes) + "checksum " + hex + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(Resealed(bytes));
  return 0;
}
