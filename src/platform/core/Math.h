#pragma once
// Vectors, rotations and colours. World space is left-handed: +X right, +Y up, +Z forward.
// Euler angles are degrees, applied about Z, then X, then Y.
#include <cmath>
#include <cstdint>

namespace fd {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

/// Clamps v into [lo, hi].
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// Clamps v into [0, 1].
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
/// Linear interpolation with t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
/// Moves current towards target by at most maxDelta.
float MoveTowards(float current, float target, float maxDelta);
/// The shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float from, float to);

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrLength() const { return x * x + y * y; }
  Vec2 Normalized() const;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  Vec3 Normalized() const;
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Cross product in the left-handed frame: Cross(Right, Up) == Forward.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Distance(Vec3 a, Vec3 b);
/// Linear interpolation with t clamped to [0, 1].
Vec3 Lerp(Vec3 a, Vec3 b, float t);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
/// Unsigned angle between two vectors in degrees, 0 when either is zero.
float Angle(Vec3 a, Vec3 b);

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  /// Rotation from Euler degrees: about Z, then X, then Y.
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quat AngleAxis(float deg, Vec3 axis);
  /// Rotation whose +Z looks along forward with +Y as close to up as possible.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  /// Euler degrees (each in [0, 360)) that Euler() turns back into this rotation.
  Vec3 EulerAngles() const;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  constexpr bool operator==(const Quat&) const = default;
  bool IsFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
  }
};

/// a * b applies b first, then a.
Quat operator*(Quat a, Quat b);
Vec3 operator*(Quat q, Vec3 v);
float Dot(Quat a, Quat b);
/// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quat Nlerp(Quat a, Quat b, float t);
/// Same as Nlerp; the name callers reach for.
inline Quat Slerp(Quat a, Quat b, float t) { return Nlerp(a, b, t); }
/// Angle between two rotations in degrees.
float Angle(Quat a, Quat b);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Rgba() = default;
  constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Rgba&) const = default;
};
Rgba Lerp(Rgba a, Rgba b, float t);

/// Column-major 4x4 matrix, for the renderer and world transforms.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Identity() { return {}; }
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
  Mat4 operator*(const Mat4& o) const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const;
  Mat4 Inverse() const;
  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }
};

}  // namespace fd
