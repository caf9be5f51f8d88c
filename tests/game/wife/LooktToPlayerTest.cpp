// The Wife's look-at during the inverse-kinematics pass of her real controller and rig: the
// weight fades at 5 per second and never passes 0.75, the head turns with it, and the right
// hand copies its two pose sources on every pass.
#include "tests/game/wife/WifeWorld.h"

namespace {

using wife_test::kFrame;
using wife_test::Layout;
using wife_test::WifeWorld;

TEST_F(WifeWorld, LookAtWeightFadesAndNeverPassesThreeQuarters) {
  Layout l;
  l.points.clear();
  Make(l);
  fd::SceneObject* head = anim->GetBoneTransform(fd::HumanBone::Head);
  ASSERT_NE(head, nullptr);
  // The look point to her left, at head height.
  look->transformLookPoint->SetPosition(wife->position() + fd::Vec3{-3, 1.8f, 0});
  world.Step();
  fd::Vec3 ahead = head->forward();

  look->CanLook(true);
  double highest = 0;
  for (int i = 0; i < 60; ++i) {
    world.Step();
    highest = std::max(highest, look->lookValue);
    if (i == 2) {
      EXPECT_NEAR(look->lookValue, 3 * 5 * kFrame, 1e-5);
    }
  }
  EXPECT_EQ(highest, static_cast<double>(LooktToPlayer::kMaxLook));
  EXPECT_EQ(look->lookValue, static_cast<double>(LooktToPlayer::kMaxLook));
  EXPECT_LT(head->forward().x, ahead.x - 0.3f) << "the head turned towards the look point";

  // Off for three passes, on again: back up from where it had fallen to.
  look->CanLook(false);
  world.Step(3);
  EXPECT_NEAR(look->lookValue, 0.75 - 3 * 5 * kFrame, 1e-5);
  look->CanLook(true);
  world.Step();
  EXPECT_NEAR(look->lookValue, 0.75 - 2 * 5 * kFrame, 1e-5);
  look->CanLook(false);
  world.Step(30);
  EXPECT_EQ(look->lookValue, 0.0);
  // Her idle nods the head; only the turn towards the side is the look-at's.
  EXPECT_NEAR(head->forward().x, ahead.x, 0.02f) << "looking straight ahead again";
}

TEST_F(WifeWorld, RightHandCopiesItsPoseSourcesOnEveryPass) {
  Layout l;
  l.points.clear();
  Make(l);
  ASSERT_FALSE(look->canLook);
  look->transFingers->SetLocalRotation(fd::Quat::Euler(0, 0, -50));
  look->transformDedao->SetLocalRotation(fd::Quat::Euler(-30, 10, -20));
  world.Step();
  fd::Quat fingers = look->transFingers->localRotation().Normalized();
  fd::Quat thumb = fd::Quat::Euler(look->transformDedao->localEulerAngles());
  for (fd::HumanBone b : {fd::HumanBone::RightRingDistal, fd::HumanBone::RightLittleDistal,
                          fd::HumanBone::RightRingIntermediate, fd::HumanBone::RightLittleIntermediate,
                          fd::HumanBone::RightMiddleIntermediate, fd::HumanBone::RightIndexIntermediate}) {
    fd::SceneObject* bone = anim->GetBoneTransform(b);
    ASSERT_NE(bone, nullptr) << fd::HumanBoneName(b);
    EXPECT_LT(fd::Angle(bone->localRotation(), fingers), 0.01f) << fd::HumanBoneName(b);
  }
  fd::SceneObject* thumbBone = anim->GetBoneTransform(fd::HumanBone::RightThumbProximal);
  ASSERT_NE(thumbBone, nullptr);
  EXPECT_LT(fd::Angle(thumbBone->localRotation(), thumb), 0.01f);
}

}  // namespace
