/*
 * Generates repeatable pseudo-random numbers. The Random functions share one generator, so results
 * depend on the seed and on the order of all earlier draws.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace fd {

// The increment is forced odd, which the generator needs to reach its full period.
Pcg32::Pcg32(std::uint64_t seed, std::uint64_t stream) : inc_((stream << 1u) | 1u) {
  Next();
  state_ += seed;
  Next();
}

std::uint32_t Pcg32::Next() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ull + inc_;
  auto xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
  auto rot = std::uint32_t(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::uint32_t Pcg32::Below(std::uint32_t bound) {
  if (bound == 0) return 0;
  // Lemire's multiply-and-reject: unbiased, and rarely needs a division.
  std::uint64_t m = std::uint64_t(Next()) * bound;
  auto low = std::uint32_t(m);
  if (low < bound) {
    // This is 2^32 mod bound. For bound 6 it is 4, so draws whose low half is below 4 are
    // repeated.
    std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      m = std::uint64_t(Next()) * bound;
      low = std::uint32_t(m);
    }
  }
  return std::uint32_t(m >> 32);
}

float Pcg32::UnitFloat(std::uint32_t bits) {
  // 24 bits are all a float holds exactly; dividing by 2^24 - 1 reaches both 0 and 1.
  return float(bits >> 8) / 16777215.0f;
}

namespace {
Pcg32& Generator() {
  static Pcg32 generator(Random::kDefaultSeed);
  return generator;
}
}  // namespace

void Random::Seed(std::uint64_t seed) { Generator() = Pcg32(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Subtracting in 64 bits avoids int overflow; even the widest range fits in 32 unsigned bits.
  auto span = std::uint32_t(std::int64_t(maxExclusive) - minInclusive);
  return int(std::int64_t(minInclusive) + Generator().Below(span));
}

// Value can return exactly 1, so max is included, unlike in the integer version.
float Random::Range(float min, float max) { return std::lerp(min, max, Value()); }

float Random::Value() { return Pcg32::UnitFloat(Generator().Next()); }

}  // namespace fd
