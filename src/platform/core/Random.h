#pragma once
// Random numbers for game code: one process-wide generator, seeded from a fixed default
// unless Seed is called (--seed N), so a run with the same seed and inputs repeats exactly.
#include <cstdint>

namespace fd {

/// PCG32 (PCG-XSH-RR, 64-bit state): small, fast, and the same sequence on every platform.
class Pcg32 {
 public:
  explicit Pcg32(std::uint64_t seed = 0x853c49e6748fea9bull, std::uint64_t stream = 0xda3e39cb94b95bdbull);
  std::uint32_t Next();
  /// A uniform integer in [0, bound) with no modulo bias; 0 when bound is 0.
  std::uint32_t Below(std::uint32_t bound);
  /// Maps 32 random bits onto [0, 1], both ends included.
  static float UnitFloat(std::uint32_t bits);

 private:
  std::uint64_t state_ = 0, inc_ = 0;
};

class Random {
 public:
  /// The seed used when Seed is never called.
  static constexpr std::uint64_t kDefaultSeed = 20240501;

  /// Restarts the process-wide sequence from seed.
  static void Seed(std::uint64_t seed);
  /// An integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
  static int Range(int minInclusive, int maxExclusive);
  /// A float between min and max, both included (either order).
  static float Range(float min, float max);
  /// A float in [0, 1], both ends included.
  static float Value();
};

}  // namespace fd
