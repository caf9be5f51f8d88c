#pragma once
// Named places to look at the house from: the shots tool's pictures and the frame benchmark's
// views. Together they stand in every room.
#include "platform/core/Math.h"

namespace fd::house {

struct Spot {
  const char* name;
  Vec3 at;  // the player's pivot
  float yaw, pitch;
};

inline constexpr Spot kSpots[] = {
    {"bedroom", {4.4f, 0.87f, 15.4f}, -90, 0},
    {"bedroom_door", {3.5f, 0.87f, 13.5f}, 180, 5},
    {"corridor", {1.0f, 0.87f, 9.0f}, 90, 0},
    {"corridor_east", {17.5f, 0.87f, 9.0f}, -90, 0},
    {"kitchen", {10.5f, 0.87f, 6.5f}, 120, 10},
    {"living", {7.5f, 0.87f, 6.5f}, -130, 5},
    {"study", {12.0f, 0.87f, 11.0f}, 45, 0},
    {"bathroom", {8.0f, 0.87f, 11.0f}, 15, 8},
    {"garage", {20.0f, 0.87f, 2.0f}, 20, 5},
};

}  // namespace fd::house
