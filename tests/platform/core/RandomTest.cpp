#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <set>
#include <vector>

#include "platform/core/Random.h"

using namespace fd;

TEST(Random, GeneratorIsTheReferencePcg32) {
  // The published first outputs for seed 42, stream 54: any change here breaks replays.
  Pcg32 g(42u, 54u);
  const std::array<std::uint32_t, 6> expected{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t e : expected) EXPECT_EQ(g.Next(), e);
}

TEST(Random, SameSeedRepeatsTheSequenceAndAnotherSeedDoesNot) {
  auto draw = [](std::uint64_t seed) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < 500; ++i) {
      out.push_back(float(Random::Range(-1000, 1000)));
      out.push_back(Random::Value());
      out.push_back(Random::Range(-3.0f, 7.0f));
    }
    return out;
  };
  std::vector<float> a = draw(7);
  EXPECT_EQ(a, draw(7));
  EXPECT_NE(a, draw(8));
  EXPECT_EQ(draw(Random::kDefaultSeed), draw(Random::kDefaultSeed));
}

TEST(Random, IntegerRangeEdgeCases) {
  struct Case {
    int min, max, lo, hi;  // every draw must lie in [lo, hi]
  };
  const Case cases[] = {
      {5, 5, 5, 5},                        // empty range gives min
      {5, 3, 5, 5},                        // reversed range gives min
      {0, 1, 0, 0},                        // one value
      {-3, -1, -3, -2},                    // negative, max excluded
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
      {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1},
      {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1},
  };
  Random::Seed(1);
  for (const Case& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.lo) << c.min << ".." << c.max;
      ASSERT_LE(v, c.hi) << c.min << ".." << c.max;
    }
  }
}

TEST(Random, IntegerRangeHitsEveryValueEvenly) {
  Random::Seed(3);
  constexpr int kBins = 10, kDraws = 100000;
  std::array<int, kBins> count{};
  for (int i = 0; i < kDraws; ++i) ++count[Random::Range(0, kBins)];
  // Chi-squared with 9 degrees of freedom; 27.9 is the 0.1% tail. The seed is fixed, so this
  // cannot flake; it fails only for a biased or broken mapping.
  double chi = 0, expected = double(kDraws) / kBins;
  for (int c : count) chi += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi, 27.9);
}

TEST(Random, FloatRangesIncludeBothEnds) {
  EXPECT_EQ(Pcg32::UnitFloat(0), 0.0f);
  EXPECT_EQ(Pcg32::UnitFloat(0xffffffffu), 1.0f);
  EXPECT_LT(Pcg32::UnitFloat(0xfffffeffu), 1.0f);

  struct Case {
    float min, max, lo, hi;
  };
  const Case cases[] = {
      {2.0f, 2.0f, 2.0f, 2.0f},
      {3.0f, 1.0f, 1.0f, 3.0f},  // reversed order still stays between the two
      {0.1f, 0.3f, 0.1f, 0.3f},
      {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX},
      {-5.0f, -4.0f, -5.0f, -4.0f},
  };
  Random::Seed(11);
  for (const Case& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      float v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.lo) << c.min << ".." << c.max;
      ASSERT_LE(v, c.hi) << c.min << ".." << c.max;
    }
  }
  for (int i = 0; i < 10000; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}
