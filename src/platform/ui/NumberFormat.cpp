/*
 * Writes numbers as text with the separators and minus sign of a NumberLocale. Format reads a
 * pattern and hands over to N, F, Decimal or General; N and F share FixedImpl, which rounds on the
 * exact decimal digits. General instead rearranges the shortest digits that identify a float.
 * Callers that name no locale get the process-wide one, which is set from the environment on first
 * use and can be replaced through SetCurrent.
 */
#include "platform/ui/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace fd {
namespace {

// A small table in place of the C library's locales: containers and phones often have none
// installed, and the game only needs the two separators.
struct LanguageNumbers {
  // Matched exactly, in lower case, against the part of a locale name before its first separator.
  const char* language;
  const char* decimal;
  const char* group;
};
// These separators take several bytes in UTF-8, which is why separators are strings and not single
// characters.
constexpr const char* kNbsp = "\xC2\xA0";
constexpr const char* kNarrowNbsp = "\xE2\x80\xAF";
const LanguageNumbers kLanguages[] = {
    {"de", ",", "."}, {"fr", ",", kNarrowNbsp}, {"es", ",", "."}, {"it", ",", "."},
    {"pt", ",", "."}, {"nl", ",", "."}, {"ru", ",", kNbsp}, {"pl", ",", kNbsp},
    {"tr", ",", "."}, {"id", ",", "."}, {"sv", ",", kNbsp}, {"da", ",", "."},
    {"nb", ",", kNbsp}, {"no", ",", kNbsp}, {"fi", ",", kNbsp}, {"cs", ",", kNbsp},
    {"uk", ",", kNbsp}, {"ro", ",", "."}, {"hu", ",", kNbsp}, {"el", ",", "."},
};

NumberLocale& CurrentStorage() {
  // Initialised on the first call only; later changes to the environment have no effect.
  static NumberLocale current = NumberLocale::FromEnvironment();
  return current;
}

// Inserts the group separator into a run of integer digits.
std::string Group(std::string_view digits, const NumberLocale& locale) {
  if (locale.groupSize <= 0 || digits.size() <= static_cast<std::size_t>(locale.groupSize)) return std::string(digits);
  std::string out;
  std::size_t n = digits.size();
  // The leading group takes the remainder, or a full group when there is none: 1234567 has 7 % 3 =
  // 1, giving 1, 234, 567, while 123456 starts with 123.
  std::size_t first = n % locale.groupSize;
  if (first == 0) first = locale.groupSize;
  out.append(digits.substr(0, first));
  for (std::size_t i = first; i < n; i += locale.groupSize) {
    out += locale.groupSeparator;
    out.append(digits.substr(i, locale.groupSize));
  }
  return out;
}

std::string FixedImpl(double value, int decimals, bool grouping, const NumberLocale& locale) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? locale.negativeSign + "Infinity" : "Infinity";
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  // The exact decimal expansion of a double needs at most 1074 fraction digits; with all of
  // them the rounding below sees the true value, never a rounded one.
  static thread_local char buf[1500];
  // At most 309 integer digits, the dot and 1100 fraction digits fit in the buffer.
  auto res = std::to_chars(buf, buf + sizeof(buf), magnitude, std::chars_format::fixed, 1100);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  std::size_t dot = text.find('.');
  std::string intPart(text.substr(0, dot));
  std::string frac(text.substr(dot + 1, static_cast<std::size_t>(decimals)));
  // The first dropped digit decides. 0.125 to two decimals keeps 12, sees 5 and gives 0.13; 1.005
  // is stored slightly below that value, so it sees 4 and gives 1.00. With at most 15 decimals
  // this digit is always present.
  bool roundUp = text[dot + 1 + decimals] >= '5';
  if (roundUp) {
    // Carry through the fraction, then the integer digits.
    int i = decimals - 1;
    for (; i >= 0; --i) {
      if (frac[i] == '9') {
        frac[i] = '0';
      } else {
        ++frac[i];
        break;
      }
    }
    // The carry left the fraction, either because its digits were all 9 or because there are none.
    // 9.96 to one decimal turns 9 and 9 into zeros and gains a leading 1, giving 10.0.
    if (i < 0) {
      int j = static_cast<int>(intPart.size()) - 1;
      for (; j >= 0; --j) {
        if (intPart[j] == '9') {
          intPart[j] = '0';
        } else {
          ++intPart[j];
          break;
        }
      }
      if (j < 0) intPart.insert(intPart.begin(), '1');
    }
  }
  // Tested after rounding, so -0.04 to one decimal reads 0.0 without a sign.
  bool zero = intPart.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (negative && !zero) out += locale.negativeSign;
  // Grouping comes after the carry because rounding can add a digit: 999.96 to one decimal becomes
  // 1,000.0.
  out += grouping ? Group(intPart, locale) : intPart;
  if (decimals > 0) {
    out += locale.decimalSeparator;
    out += frac;
  }
  return out;
}

}  // namespace

NumberLocale NumberLocale::Invariant() { return NumberLocale{}; }

NumberLocale NumberLocale::FromName(std::string_view name) {
  NumberLocale l;
  // "de_DE.UTF-8" is looked up as "de"; a name without a separator is used whole. Names not in the
  // table keep the default separators.
  std::size_t end = name.find_first_of("_.@-");
  std::string_view language = name.substr(0, end);
  for (const LanguageNumbers& e : kLanguages)
    if (language == e.language) {
      l.decimalSeparator = e.decimal;
      l.groupSeparator = e.group;
      // Portuguese in Portugal groups with a space, in Brazil with a dot.
      if (language == "pt" && name.substr(0, 5) == "pt_PT") l.groupSeparator = kNbsp;
      return l;
    }
  return l;
}

NumberLocale NumberLocale::FromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset. The first one with text decides, even if its language is
    // not in the table.
    if (v && *v) return FromName(v);
  }
  return Invariant();
}

// Returns a reference to the stored locale itself, so a later SetCurrent shows through references
// already held.
const NumberLocale& NumberLocale::Current() { return CurrentStorage(); }
void NumberLocale::SetCurrent(NumberLocale locale) { CurrentStorage() = std::move(locale); }

namespace format {

std::string N(double value, int decimals, const NumberLocale& locale) { return FixedImpl(value, decimals, true, locale); }
std::string F(double value, int decimals, const NumberLocale& locale) { return FixedImpl(value, decimals, false, locale); }

std::string General(float value, const NumberLocale& locale) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? locale.negativeSign + "Infinity" : "Infinity";
  // Covers negative zero too, which would otherwise print a sign.
  if (value == 0.0f) return "0";
  char buf[64];
  // Shortest round-trip digits in scientific form: d[.ddd]e±XX.
  auto res = std::to_chars(buf, buf + sizeof(buf), std::fabs(value), std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  std::size_t e = text.find('e');
  // The value is now its digits with a point after the first, times ten to the exponent: 1234.5
  // gives digits 12345 and exponent 3. The branches below only place the separator.
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string out = value < 0 ? locale.negativeSign : std::string();
  // 1e15 prints as 1E+15 and 0.000001 as 1E-06, while 0.00001 has exponent -5 and stays 0.00001.
  if (exponent >= 15 || exponent < -5) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += locale.decimalSeparator + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof(exp), "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
  }
  if (exponent < 0) {
    // 0.05 has digit 5 and exponent -2, so one zero goes between the separator and the digits.
    out += "0" + locale.decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<int>(digits.size()) <= exponent + 1) {
    // A whole number whose trailing zeros were dropped gets them back: 1200 has digits 12 and
    // exponent 3, so two zeros follow.
    out += digits + std::string(static_cast<std::size_t>(exponent + 1 - static_cast<int>(digits.size())), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + locale.decimalSeparator +
           digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  return out;
}

std::string Decimal(long long value, const NumberLocale& locale) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof(buf), value);
  std::string s(buf, res.ptr);
  // to_chars writes a one-character minus, which is swapped for the locale's sign, whatever its
  // length.
  if (value < 0) s.replace(0, 1, locale.negativeSign);
  return s;
}

std::string Format(double value, std::string_view pattern, const NumberLocale& locale) {
  // General works on a float, so a double is narrowed here and shows only the digits a float
  // needs.
  if (pattern.empty()) return General(static_cast<float>(value), locale);
  char kind = pattern[0];
  // -1 records that no count was given: "N" then means two decimals, while "N0" means none.
  int digits = -1;
  if (pattern.size() > 1) {
    digits = 0;
    for (char c : pattern.substr(1)) {
      // Any other character makes the whole pattern fall back to the general format.
      if (c < '0' || c > '9') return General(static_cast<float>(value), locale);
      digits = digits * 10 + (c - '0');
      if (digits > 99) break;
    }
  }
  switch (kind) {
    case 'N': case 'n': return N(value, digits < 0 ? 2 : digits, locale);
    case 'F': case 'f': return F(value, digits < 0 ? 2 : digits, locale);
    case 'D': case 'd': {
      // The cast drops the fraction, so -7.9 prints as -7. For -0.5 the text is 0 with no sign, so
      // the next line checks the text as well as the value.
      std::string s = Decimal(static_cast<long long>(value), locale);
      bool neg = s.compare(0, locale.negativeSign.size(), locale.negativeSign) == 0 && value < 0;
      std::string body = neg ? s.substr(locale.negativeSign.size()) : s;
      // The width counts digits without the sign: -42 with "D5" gives -00042.
      if (digits > 0 && static_cast<int>(body.size()) < digits) body.insert(0, static_cast<std::size_t>(digits) - body.size(), '0');
      return (neg ? locale.negativeSign : std::string()) + body;
    }
    // "G" lands here as well, and a digit count after it is ignored.
    default: return General(static_cast<float>(value), locale);
  }
}

}  // namespace format
}  // namespace fd
