#include <gtest/gtest.h>

#include "platform/core/Math.h"

using namespace fd;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Math, EulerRotationsTurnAxesAsTheConventionSays) {
  struct Case {
    Vec3 euler;
    Vec3 in, out;
  } cases[] = {
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},           // yaw 90 turns +Z into +X
      {{0, -90, 0}, Vec3::Forward(), {-1, 0, 0}},
      {{-30, 0, 0}, Vec3::Forward(), {0, 0.5f, 0.866025f}},   // a negative X angle pitches up
      {{90, 0, 0}, Vec3::Forward(), {0, -1, 0}},
      {{0, 0, 90}, Vec3::Right(), Vec3::Up()},                // roll turns +X into +Y
      // Z first, then X, then Y: roll 90 then yaw 90 sends +X to +Y (yaw does not touch it).
      {{0, 90, 90}, Vec3::Right(), Vec3::Up()},
      // X first then Y: pitch down 90 then yaw 90 leaves forward pointing down.
      {{90, 90, 0}, Vec3::Forward(), {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(Quat::Euler(c.euler) * c.in, c.out);
  }
}

TEST(Math, EulerAnglesRoundTrip) {
  Vec3 table[] = {{10, 20, 30}, {350, 45, 5}, {-45, 200, 0}, {0, 0, 0}, {80, 10, 270}};
  for (Vec3 e : table) {
    Quat q = Quat::Euler(e);
    Quat back = Quat::Euler(q.EulerAngles());
    EXPECT_LT(Angle(q, back), 0.01f);
  }
}

TEST(Math, LookRotationPointsForwardAlongTheDirection) {
  Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, -1, 0.001f}, {0, 1, 0}};
  for (Vec3 d : dirs) {
    Quat q = Quat::LookRotation(d);
    ExpectNear(q * Vec3::Forward(), d.Normalized(), 1e-3f);
  }
  // The right axis stays level when looking along the horizon.
  ExpectNear(Quat::LookRotation({1, 0, 0}) * Vec3::Up(), Vec3::Up());
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
}

TEST(Math, NlerpClampsItsFactorAndTakesTheShortArc) {
  Quat a = Quat::Euler(0, 0, 0), b = Quat::Euler(0, 90, 0);
  EXPECT_LT(Angle(Nlerp(a, b, -1.0f), a), 0.01f);
  EXPECT_LT(Angle(Nlerp(a, b, 2.0f), b), 0.01f);
  EXPECT_NEAR(Angle(Nlerp(a, b, 0.5f), a), 45.0f, 0.1f);
  Quat negB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_NEAR(Angle(Nlerp(a, negB, 0.5f), a), 45.0f, 0.1f);
  EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
}

TEST(Math, AngleBetweenVectors) {
  EXPECT_NEAR(Angle(Vec3::Forward(), Vec3::Right()), 90.0f, 1e-4f);
  EXPECT_NEAR(Angle(Vec3::Forward(), {0, 0, -2}), 180.0f, 1e-3f);
  EXPECT_NEAR(Angle(Vec3::Forward(), {1, 0, 1}), 45.0f, 1e-3f);
  EXPECT_EQ(Angle(Vec3::Zero(), Vec3::Forward()), 0.0f);
  // Left-handed: right x up = forward.
  ExpectNear(Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
}

TEST(Math, MatrixInverseUndoesTransform) {
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
  Vec3 p{0.5f, -1, 4};
  ExpectNear(m.Inverse().TransformPoint(m.TransformPoint(p)), p);
}
