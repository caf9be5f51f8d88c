/*
 * Compares formatted numbers with exact strings for named locales. Nearly all calls are handed
 * their locale, so the result does not depend on the machine; the last checks switch the current
 * locale instead and put the saved one back at the end.
 */
#include <gtest/gtest.h>

#include "platform/ui/NumberFormat.h"

using namespace fd;

namespace {
// The encoding suffix is optional in a locale name: two of these carry one and the third does not.
const NumberLocale kEnglish = NumberLocale::FromName("en_US.UTF-8");
const NumberLocale kGerman = NumberLocale::FromName("de_DE.UTF-8");
const NumberLocale kBrazil = NumberLocale::FromName("pt_BR");
}  // namespace

TEST(NumberFormat, N1ReadsByLocale) {
  struct Case {
    double value;
    const NumberLocale* locale;
    const char* expected;
  };
  const Case cases[] = {
      {0.5, &kEnglish, "0.5"},
      {0.5, &kGerman, "0,5"},
      {0.5, &kBrazil, "0,5"},
      {1.0, &kEnglish, "1.0"},
      {1234.56, &kEnglish, "1,234.6"},
      {1234567.0, &kGerman, "1.234.567,0"},
      {999.96, &kEnglish, "1,000.0"},    // the carry reaches a new group
      {0.25, &kEnglish, "0.3"},          // an exact midpoint rounds away from zero
      {-0.25, &kEnglish, "-0.3"},
      {0.0499, &kEnglish, "0.0"},        // only the exact value decides, never a rounded digit
      {-0.04, &kEnglish, "0.0"},         // a zero result carries no sign
      {static_cast<float>(0.45f), &kEnglish, "0.4"},  // the float just below 0.45
      {-1234.5, &kGerman, "-1.234,5"},
  };
  for (const Case& c : cases) EXPECT_EQ(format::N(c.value, 1, *c.locale), c.expected) << c.value;
}

TEST(NumberFormat, GeneralFormatIsShortestWithoutTrailingZeros) {
  struct Case {
    float value;
    const NumberLocale* locale;
    const char* expected;
  };
  // The table shows where the exponent form is used: 0.0001 and 1234567 are written out, while
  // 1.5e-6 and 1e15 are not. Unlike N, this format puts no separators between groups.
  const Case cases[] = {
      {1.0f, &kEnglish, "1"},          {0.5f, &kGerman, "0,5"},     {0.2f, &kEnglish, "0.2"},
      {0.75f, &kEnglish, "0.75"},      {1234567.0f, &kEnglish, "1234567"},
      {-2.5f, &kGerman, "-2,5"},       {0.0f, &kEnglish, "0"},      {1e15f, &kEnglish, "1E+15"},
      {1.5e-6f, &kEnglish, "1.5E-06"}, {0.0001f, &kEnglish, "0.0001"},
  };
  for (const Case& c : cases) EXPECT_EQ(format::General(c.value, *c.locale), c.expected) << c.value;
}

TEST(NumberFormat, LocaleNamesAndFormatStrings) {
  EXPECT_EQ(NumberLocale::FromName("C"), NumberLocale::Invariant());
  EXPECT_EQ(NumberLocale::FromName(""), NumberLocale::Invariant());
  EXPECT_EQ(kGerman.decimalSeparator, ",");
  EXPECT_EQ(kGerman.groupSeparator, ".");
  // The bytes C2 A0 are a no-break space in UTF-8. The literal is split because the hexadecimal
  // escape would otherwise take in the digits 234 as well.
  EXPECT_EQ(format::N(1234.5, 1, NumberLocale::FromName("pt_PT")), "1\xC2\xA0" "234,5");

  // N groups digits and uses two decimals when no count is given, F does not group, and D pads
  // with zeros to the given width, so 42 becomes 0042.
  EXPECT_EQ(format::Format(0.5, "N1", kGerman), "0,5");
  EXPECT_EQ(format::Format(1234.5, "F2", kEnglish), "1234.50");
  EXPECT_EQ(format::Format(42, "D4", kEnglish), "0042");
  EXPECT_EQ(format::Format(0.5, "G", kGerman), "0,5");
  EXPECT_EQ(format::Format(1234.5, "N", kEnglish), "1,234.50");

  NumberLocale saved = NumberLocale::Current();
  NumberLocale::SetCurrent(kGerman);
  // Without a locale argument N reads the current one at the time of the call.
  EXPECT_EQ(format::N(0.5, 1), "0,5");
  NumberLocale::SetCurrent(kEnglish);
  EXPECT_EQ(format::N(0.5, 1), "0.5");
  NumberLocale::SetCurrent(saved);
}
