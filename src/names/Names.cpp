/*
 * Pairs three layer indices with their names in the layer table, copying each view into a string
 * first.
 */
#include "names/Names.h"

#include <string>

#include "platform/core/Layers.h"

namespace fd::names {

void RegisterLayers() {
  Layers::SetName(layer::kPlayerIndex, std::string(layer::kPlayerLayer));
  Layers::SetName(layer::kWifeIndex, std::string(layer::kWifeLayer));
  Layers::SetName(layer::kItemsIndex, std::string(layer::kItems));
}

}  // namespace fd::names
