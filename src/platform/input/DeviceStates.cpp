#include "platform/input/DeviceStates.h"

namespace fd {

Vec2 ApplyRadialDeadZone(Vec2 v, float lower, float upper) {
  float length = v.Length();
  if (length <= lower) return {};
  // Rescale so the stick still reaches every length from 0 to 1, in the same direction.
  float scaled = length >= upper ? 1.0f : (length - lower) / (upper - lower);
  return v * (scaled / length);
}

}  // namespace fd
