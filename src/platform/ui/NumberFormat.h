#pragma once
// Numbers as labels show them: "N1" (fixed decimals with digit grouping) and the general
// format (shortest text that reads back as the same float), in a chosen number locale.
#include <string>
#include <string_view>

namespace fd {

/// How a locale writes numbers. The process-wide current one starts from the environment.
struct NumberLocale {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  int groupSize = 3;  ///< digits per group left of the separator; 0: no grouping
  std::string negativeSign = "-";

  /// The culture-neutral format: 1,234.5.
  static NumberLocale Invariant();
  /// From a POSIX locale name such as "de_DE.UTF-8", "pt_BR" or "C"; unknown names read as invariant.
  static NumberLocale FromName(std::string_view name);
  /// From LC_ALL, then LC_NUMERIC, then LANG.
  static NumberLocale FromEnvironment();
  /// The locale labels use unless told otherwise.
  static const NumberLocale& Current();
  static void SetCurrent(NumberLocale locale);

  bool operator==(const NumberLocale&) const = default;
};

namespace format {

/// Fixed decimals with digit grouping ("N<decimals>"): 1234.56 -> "1,234.6" for N1.
/// Midpoints of the exact value round away from zero; a result of zero carries no sign.
std::string N(double value, int decimals, const NumberLocale& locale = NumberLocale::Current());
/// Fixed decimals without grouping ("F<decimals>").
std::string F(double value, int decimals, const NumberLocale& locale = NumberLocale::Current());
/// The general format of a float: the shortest text that reads back as the same value, no
/// trailing zeros (1 -> "1", 0.5 -> "0.5"), scientific from 1E+15 and below 1E-05.
std::string General(float value, const NumberLocale& locale = NumberLocale::Current());
/// Plain decimal digits of an integer.
std::string Decimal(long long value, const NumberLocale& locale = NumberLocale::Current());
/// By a format string: "N<d>", "F<d>", "G" or "D" (also lower case); anything else reads as "G".
std::string Format(double value, std::string_view pattern, const NumberLocale& locale = NumberLocale::Current());

}  // namespace format
}  // namespace fd
