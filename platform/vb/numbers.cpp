#include "platform/vb/numbers.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/vb/error.h"

namespace vb {

namespace {

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of an &H or &O literal's digits. Up to 16 bits the literal is an Integer (so &HFFFF is
// -1), up to 32 bits a Long (&HFFFFFFFF is -1); false when it does not fit a Long.
bool RadixValue(std::string_view digits, int radix, double& value) {
  uint64_t v = 0;
  for (char c : digits) {
    v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(HexDigit(c));
    if (v > 0xFFFFFFFFull) return false;
  }
  if (v <= 0xFFFF) {
    value = static_cast<int16_t>(static_cast<uint16_t>(v));
  } else {
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  return true;
}

// Length of the &H / &O literal at the start of s (0 when s does not start with one); its radix
// and digits are returned.
size_t RadixLiteral(std::string_view s, int& radix, std::string_view& digits) {
  if (s.size() < 2 || s[0] != '&') return 0;
  size_t i = 1;
  if (s[1] == 'H' || s[1] == 'h') {
    radix = 16;
    ++i;
  } else if (s[1] == 'O' || s[1] == 'o') {
    radix = 8;
    ++i;
  } else {
    radix = 8;  // "&17" is octal too
  }
  size_t begin = i;
  while (i < s.size() && HexDigit(s[i]) >= 0 && HexDigit(s[i]) < radix) ++i;
  digits = s.substr(begin, i - begin);
  return i;
}

// Length of the decimal number at the start of s: [sign] digits [. digits] [E|D [sign] digits].
// Returns 0 when there are no digits. `complete` says whether an exponent marker had digits.
size_t DecimalNumber(std::string_view s, bool& complete) {
  size_t i = 0;
  complete = true;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++expDigits;
    if (expDigits > 0) {
      i = j;
    } else {
      complete = false;
    }
  }
  return i;
}

double ParseDecimal(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  errno = 0;
  double v = std::strtod(s.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) Raise(err::kOverflow);
  if (errno == ERANGE) return 0.0;  // underflow: VB gives 0
  return v;
}

}  // namespace

bool IsNumeric(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  std::string_view t = s.substr(b, e - b);
  if (t.empty()) return false;
  if (t[0] == '&') {
    int radix;
    std::string_view digits;
    size_t n = RadixLiteral(t, radix, digits);
    double v;
    return n == t.size() && !digits.empty() && RadixValue(digits, radix, v);
  }
  bool complete;
  size_t n = DecimalNumber(t, complete);
  if (n != t.size() || !complete) return false;
  // A number too large for a Double is not numeric either.
  std::string copy(t);
  for (char& c : copy)
    if (c == 'D' || c == 'd') c = 'E';
  errno = 0;
  double v = std::strtod(copy.c_str(), nullptr);
  return !(errno == ERANGE && std::isinf(v));
}

double Val(std::string_view s) {
  // Blanks, tabs and line feeds are skipped wherever they stand ("1 2 3" is 123); the number then
  // ends at the first character that cannot continue it.
  std::string t;
  t.reserve(s.size());
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n') t.push_back(c);
  if (!t.empty() && t[0] == '&') {
    int radix;
    std::string_view digits;
    RadixLiteral(t, radix, digits);
    if (digits.empty()) return 0.0;
    double v;
    if (!RadixValue(digits, radix, v)) Raise(err::kOverflow);
    return v;
  }
  bool complete;
  size_t n = DecimalNumber(t, complete);
  if (n == 0) return 0.0;
  return ParseDecimal(std::string_view(t).substr(0, n));
}

int16_t CInt(double value) {
  // nearbyint rounds half to even in the default rounding mode: banker's rounding.
  double r = std::nearbyint(value);
  if (!(r >= -32768.0 && r <= 32767.0)) Raise(err::kOverflow);
  return static_cast<int16_t>(r);
}

int32_t CLng(double value) {
  double r = std::nearbyint(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(err::kOverflow);
  return static_cast<int32_t>(r);
}

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "-1.#IND";
  if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
  if (value == 0.0) return "0";  // also -0
  // 15 significant digits; the plain form unless the exponent is below -4 or 15 and above, where
  // VB writes "1.5E+15" and "3.33333333333333E-05" (a signed exponent of at least two digits).
  std::string g = fmt::format("{:.15G}", value);
  size_t e = g.find('E');
  std::string mantissa = e == std::string::npos ? g : g.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    size_t last = mantissa.find_last_not_of('0');
    if (mantissa[last] == '.') --last;
    mantissa.erase(last + 1);
  }
  if (e == std::string::npos) return mantissa;
  return mantissa + g.substr(e);
}

std::string CStr(bool value) {
  return value ? "True" : "False";
}

std::string CStr(int32_t value) {
  return fmt::format("{}", value);
}

std::string Hex(int64_t value) {
  // Negative values are written as the Long's two's complement, as Hex(-1&) gives "FFFFFFFF".
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    Raise(err::kOverflow);
  return fmt::format("{:X}", static_cast<uint32_t>(static_cast<int32_t>(value)));
}

}  // namespace vb
