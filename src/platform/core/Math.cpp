/*
 * Vector, rotation, colour and matrix arithmetic for a left-handed world with +Z forward, with
 * angles in degrees at the interface. Rotations are built as quaternions, from an axis, Euler
 * angles or a view direction, and Mat4::TRS turns them into matrices stored column by column.
 * Products of quaternions and of matrices apply the right-hand factor first. Degenerate input,
 * such as a zero-length vector or a singular matrix, mostly gets a fixed fallback instead of a
 * division by nearly zero.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace fd {

// Lands exactly on the target once within reach: from 9.5 towards 10 by 1 gives 10, not 10.5. A
// negative maxDelta moves away from the target.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// The shortest signed turn, in (-180, 180]: from 350 to 10 the remainder is -340, and adding 360
// gives 20. An exact half turn comes out as +180.
float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

Vec2 Vec2::Normalized() const {
  float len = Length();
  return len > 1e-6f ? *this / len : Vec2{};
}

Vec3 Vec3::Normalized() const {
  float len = Length();
  return len > 1e-6f ? *this / len : Vec3{};
}

float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = d.Length();
  // The second test matters when maxDelta is negative: coincident points would otherwise divide by
  // zero.
  if (len <= maxDelta || len < 1e-7f) return target;
  return current + d / len * maxDelta;
}

float Angle(Vec3 a, Vec3 b) {
  float denom = std::sqrt(a.SqrLength() * b.SqrLength());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the ratio just past 1, where acos would return NaN.
  return std::acos(Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
  Vec3 n = axis.Normalized();
  // A quaternion stores half the angle: 90 degrees about a unit y axis gives y = w = sin 45 =
  // 0.707.
  float h = deg * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Z first, then X, then Y.
  return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Quat Quat::Normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-12f) return Identity();
  return {x / len, y / len, z / len, w / len};
}

namespace {

// Expects perpendicular unit axes. Each branch divides by four times the component it takes from
// the square root, chosen so that it is not near zero. A half turn about y has diagonal -1, 1, -1
// and trace -1, so the m11 branch runs with s = 4 and y = 1.
Quat FromBasis(Vec3 xa, Vec3 ya, Vec3 za) {
  // Columns are the rotated axes.
  float m00 = xa.x, m01 = ya.x, m02 = za.x;
  float m10 = xa.y, m11 = ya.y, m12 = za.y;
  float m20 = xa.z, m21 = ya.z, m22 = za.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 z = forward.Normalized();
  // A normalized vector has squared length near 1, or 0 when forward was too short, so 0.5
  // separates the two.
  if (z.SqrLength() < 0.5f) return Identity();
  // Up need be neither unit length nor perpendicular to forward; it only fixes the plane, and y is
  // rebuilt below from z and x.
  Vec3 x = Cross(up, z);
  if (x.SqrLength() < 1e-10f) {
    // Looking straight along up: any right axis will do.
    x = Cross(std::fabs(z.z) < 0.9f ? Vec3::Forward() : Vec3::Right(), z);
  }
  x = x.Normalized();
  Vec3 y = Cross(z, x);
  return FromBasis(x, y, z);
}

// Undoes the order used by Euler. Pitch comes from asin, so it lies within 90 degrees of level,
// and wrapping shows -30 as 330.
Vec3 Quat::EulerAngles() const {
  Quat q = Normalized();
  float m12 = 2 * (q.y * q.z - q.x * q.w);
  float sx = Clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  ex = std::asin(sx);
  // Within about 0.26 degrees of straight up or down, yaw and roll turn about the same axis and
  // cannot be told apart. Roll is then set to 0 and yaw takes both: Euler(90, 30, 10) reads back
  // as about (90, 20, 0).
  if (std::fabs(sx) < 0.99999f) {
    float m02 = 2 * (q.x * q.z + q.y * q.w);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.z * q.w);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    float m20 = 2 * (q.x * q.z - q.y * q.w);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  auto wrap = [](float rad) {
    float d = std::fmod(rad * kRad2Deg, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 rounds to exactly 360 in float; this brings it back to 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expands q * v * conjugate(q) into two cross products. It is a pure rotation only for a unit q.
Vec3 operator*(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Nlerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  return r.Normalized();
}

// The dot product is the cosine of half the angle, hence the doubling; fabs treats q and -q as
// equal, so the result stays within 0 to 180.
float Angle(Quat a, Quat b) {
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  // The blend is not even in angle, so the step is approximate: 30 of 90 degrees gives t = 1/3 and
  // a turn of about 29.3.
  return Nlerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Rgba Lerp(Rgba a, Rgba b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Scales, then rotates, then translates. Each group of four floats is one column, so the
// translation sits in m[12] to m[14].
Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
  Vec3 xa = r * Vec3{s.x, 0, 0};
  Vec3 ya = r * Vec3{0, s.y, 0};
  Vec3 za = r * Vec3{0, 0, s.z};
  Mat4 o;
  o.m[0] = xa.x; o.m[1] = xa.y; o.m[2] = xa.z; o.m[3] = 0;
  o.m[4] = ya.x; o.m[5] = ya.y; o.m[6] = ya.z; o.m[7] = 0;
  o.m[8] = za.x; o.m[9] = za.y; o.m[10] = za.z; o.m[11] = 0;
  o.m[12] = t.x; o.m[13] = t.y; o.m[14] = t.z; o.m[15] = 1;
  return o;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
  // Left-handed view looking down +Z, GL clip depth in [-1, 1].
  float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  Mat4 o;
  for (float& v : o.m) v = 0;
  o.At(0, 0) = t / aspect;
  o.At(1, 1) = t;
  o.At(2, 2) = (f + n) / (f - n);
  o.At(2, 3) = -2.0f * f * n / (f - n);
  // Copies view z into w for the later divide. With n = 1 and f = 3 the depth row is 2z - 3, so z
  // = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
  o.At(3, 2) = 1.0f;
  return o;
}

// Maps each range onto [-1, 1]: with l = 0 and r = 800, x = 800 gives 2 - 1 = 1. Cells not set
// here keep Mat4's default values.
Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  o.At(0, 0) = 2.0f / (r - l);
  o.At(1, 1) = 2.0f / (t - b);
  o.At(2, 2) = 2.0f / (f - n);
  o.At(0, 3) = -(r + l) / (r - l);
  o.At(1, 3) = -(t + b) / (t - b);
  o.At(2, 3) = -(f + n) / (f - n);
  return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(rr, k) * o.At(k, c);
      r.At(rr, c) = s;
    }
  return r;
}

// Ignores the bottom row and does no divide by w, so it suits affine matrices, not the result of
// Perspective.
Vec3 Mat4::TransformPoint(Vec3 p) const {
  return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
          At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
          At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

// Leaves out the translation but keeps the scale, so a unit direction may not stay unit length.
Vec3 Mat4::TransformDirection(Vec3 d) const {
  return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z,
          At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
          At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

Mat4 Mat4::Inverse() const {
  // General 4x4 inverse by cofactors.
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first column, reusing cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 o;
  // A matrix this close to singular yields a default Mat4, with no error signal. A uniform scale
  // of 1e-6 (determinant 1e-18) still inverts; 1e-7 (1e-21) does not.
  if (std::fabs(det) < 1e-20f) return o;
  float id = 1.0f / det;
  for (int i = 0; i < 16; ++i) o.m[i] = inv[i] * id;
  return o;
}

}  // namespace fd
