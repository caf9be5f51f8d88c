// Arbitrary bytes as the settings file: parsing must never crash, and whatever it accepts
// must be the canonical file of its values (writing them back gives the same bytes).
// Also built into the store's tests with gcc, which replay the seed corpus through it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto values = fd::SettingsStore::Parse(bytes);
  if (values && fd::SettingsStore::Serialize(*values) != bytes) std::abort();
  return 0;
}
