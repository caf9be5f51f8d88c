#pragma once
// The humanoid bones the inverse-kinematics pass can reach: the head for the look-at and the
// right hand's finger and thumb joints the Wife's pose copies.
#include <string_view>

namespace fd {

enum class HumanBone {
  Neck,
  Head,
  RightIndexIntermediate,
  RightMiddleIntermediate,
  RightRingIntermediate,
  RightRingDistal,
  RightLittleIntermediate,
  RightLittleDistal,
  RightThumbProximal,
  Count
};

/// The bone's key in a controller's "humanoid" map ("Head", "RightRingDistal", ...).
std::string_view HumanBoneName(HumanBone bone);

}  // namespace fd
