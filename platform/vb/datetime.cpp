/*
 * Turns OLE date serials, which count days from 30 December 1899 with the time of day as the
 * fraction, into calendar fields and back, and renders them as VB texts. Every reader goes through
 * Split, which range-checks a serial and rounds it to the second, and then Explode, which adds
 * year, month, day and weekday. The regional forms render a Windows picture from a copy of the
 * shared locale. Format picks a named form, a VB date pattern or a number pattern rounded through
 * RoundDecimal. Now reads two atomics that can pin the clock before it asks the system.
 */
#include "platform/vb/datetime.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"

namespace vb {

namespace {

// Indexed by month - 1.
constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
// Indexed by weekday, with 0 for Sunday.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Day 0 of OLE dates, 30 December 1899, counted from 1 January 1970.
constexpr int64_t kOleEpochFromUnix = -25569;

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so the leap day falls last; January and February belong to the
  // year before. An era holds 146097 days, and 719468 days separate 1 March of year 0 from 1970.
  // For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 -
  // 719468 = 0.
  y -= m <= 2;
  // Floor division, so negative years still land in the right era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int year;
  int month;
  int day;
};

Civil CivilFromDays(int64_t z) {
  // Inverse of DaysFromCivil. The March-based month index mp is 10 or 11 for January and February,
  // which belong to the next civil year, hence y + (m <= 2).
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// A date split into its day number and the second of that day, rounded to the second as VB
// shows it. For negative serials the fraction still counts forward from midnight.
struct Parts {
  int64_t day;
  int32_t second;
};

// VB's dates run from 1 January 100 to 31 December 9999.
constexpr double kFirstSerial = -657434.0;
constexpr double kPastLastSerial = 2958466.0;

Parts Split(Date d) {
  // The negated test also raises for NaN, since every comparison with NaN is false. The lower
  // bound is one below kFirstSerial because a serial such as -657434.5 is still day -657434.
  if (!(d.serial > kFirstSerial - 1.0 && d.serial < kPastLastSerial)) Raise(err::kOverflow);
  double whole = std::trunc(d.serial);
  // fabs keeps the time positive for negative serials: -1.25 gives day -1 and fraction 0.25, which
  // is 06:00.
  double fraction = std::fabs(d.serial - whole);
  auto day = static_cast<int64_t>(whole);
  auto second = static_cast<int32_t>(std::llround(fraction * 86400.0));
  // Rounding can reach 86400 (0.9999999 of a day is 86399.99 seconds), and that carries into the
  // next day as midnight.
  if (second >= 86400) {
    ++day;
    second = 0;
  }
  return {day, second};
}

Date MakeDate(int64_t day, int64_t second) {
  double fraction = static_cast<double>(second) / 86400.0;
  // For negative days the time is subtracted, mirroring Split: day -1 with 21600 seconds gives
  // -1.25.
  return Date{day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction};
}

struct Fields {
  int year, month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
};

Fields Explode(Date d) {
  Parts p = Split(d);
  // Split's day is an OLE day, and adding the offset turns it into the 1970-based count
  // CivilFromDays takes.
  Civil c = CivilFromDays(p.day + kOleEpochFromUnix);
  // 30 December 1899 was a Saturday.
  int weekday = static_cast<int>(((p.day + 6) % 7 + 7) % 7);
  return {c.year, c.month, c.day, p.second / 3600, p.second / 60 % 60, p.second % 60, weekday};
}

// Every read and write of gLocale takes this mutex.
std::mutex gLocaleMutex;
Locale gLocale;

// While gPinned is set, Now returns gPinnedSerial instead of reading the system clock.
std::atomic<bool> gPinned{false};
std::atomic<double> gPinnedSerial{0.0};

// A copy taken under the lock, so one rendering uses one consistent set of settings even if
// SetLocale runs meanwhile.
Locale LocaleCopy() {
  std::lock_guard lock(gLocaleMutex);
  return gLocale;
}

// At least two digits: 7 gives "07", and 123 stays "123".
std::string Pad2(int v) {
  return fmt::format("{:02}", v);
}

// A number field: one letter for the plain number, two for two digits.
std::string NumberField(int v, size_t run) {
  // Any run longer than one pads to two digits, so "hhh" reads like "hh".
  return run == 1 ? fmt::format("{}", v) : Pad2(v);
}

// A day or month field: one or two letters for the number, three for the short name, four or
// more for the whole name.
std::string NameField(int v, size_t run, std::string_view name) {
  if (run <= 2) return NumberField(v, run);
  // For 'd' the name is the weekday's, so "ddd" gives a short weekday name rather than a number.
  return std::string(run == 3 ? name.substr(0, 3) : name);
}

// Renders a Windows date or time picture ("M/d/yyyy", "h:mm:ss tt"): runs of one letter are
// fields, text in single quotes is literal.
std::string RenderPicture(const Fields& f, std::string_view picture, const Locale& locale) {
  std::string out;
  for (size_t i = 0; i < picture.size();) {
    char c = picture[i];
    // A quote opens literal text up to the next quote, or to the end if none follows. Two quotes
    // in a row write one quote character.
    if (c == '\'') {
      size_t end = picture.find('\'', i + 1);
      if (end == std::string_view::npos) end = picture.size();
      if (end == i + 1 && end < picture.size()) {
        out.push_back('\'');  // '' is a quote
      } else {
        out.append(picture.substr(i + 1, end - i - 1));
      }
      // With no closing quote, end equals the size and i steps past it, which ends the loop.
      i = end + 1;
      continue;
    }
    // Runs are case-sensitive here, so 'M' is the month and 'm' the minute.
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    // Hours 0 and 12 both show as 12, so midnight is "12:00:00 AM".
    int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    switch (c) {
      case 'd':
        out += NameField(f.day, run, kDayNames[f.weekday]);
        break;
      case 'M':
        out += NameField(f.month, run, kMonthNames[f.month - 1]);
        break;
      case 'y':
        // "y" or "yy" give the last two digits of the year; three or more letters give all four.
        if (run <= 2)
          out += NumberField(f.year % 100, run);
        else
          out += fmt::format("{:04}", f.year);
        break;
      case 'h':
        out += NumberField(hour12, run);
        break;
      case 'H':
        out += NumberField(f.hour, run);
        break;
      case 'm':
        out += NumberField(f.minute, run);
        break;
      case 's':
        out += NumberField(f.second, run);
        break;
      case 't': {
        const std::string& marker = f.hour < 12 ? locale.am : locale.pm;
        // "t" writes the first character of the marker and "tt" all of it; an empty marker writes
        // nothing.
        out += run == 1 ? Left(marker, 1) : marker;
        break;
      }
      default:
        // Any other character, such as '/' or ':', is copied as often as it repeats.
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

// ---- Format ---------------------------------------------------------------------------------

bool IsDatePattern(std::string_view pattern) {
  // Any '0' or '#' outside quotes or escapes makes this a number pattern at once. Otherwise a y,
  // m, d, h, n or s in either case makes it a date pattern. An unclosed quote ends the scan with
  // what was seen before it.
  bool date = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '"') {
      size_t end = pattern.find('"', i + 1);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '\\') {
      ++i;
    } else if (c == '0' || c == '#') {
      return false;
    } else {
      char l = AsciiLower(c);
      if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's') date = true;
    }
  }
  return date;
}

// VB's date pattern: letters are case-insensitive, "m"/"mm" right after an hour field is the
// minute, "AM/PM" (and "am/pm", "A/P", "a/p") switch to a 12-hour clock, text in double quotes
// and a character after a backslash are literal.
std::string FormatDatePattern(const Fields& f, std::string_view pattern) {
  // A marker can follow the hour, as in "h:nn AM/PM", so the whole pattern is searched before
  // rendering. Only the all-upper and all-lower spellings count.
  bool twelveHour = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    std::string_view rest = pattern.substr(i);
    if (rest.starts_with("AM/PM") || rest.starts_with("am/pm") || rest.starts_with("A/P") ||
        rest.starts_with("a/p"))
      twelveHour = true;
  }
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '"') {
      size_t end = pattern.find('"', i + 1);
      if (end == std::string_view::npos) end = pattern.size();
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (c == '\\') {
      // A trailing backslash writes nothing.
      if (i + 1 < pattern.size()) out.push_back(pattern[i + 1]);
      i += 2;
      continue;
    }
    std::string_view rest = pattern.substr(i);
    if (rest.size() >= 5 && (rest.substr(0, 5) == "AM/PM" || rest.substr(0, 5) == "am/pm")) {
      // The morning marker is copied as written; the afternoon marker takes the case of its first
      // letter.
      out += f.hour < 12 ? rest.substr(0, 2) : (rest[0] == 'A' ? "PM" : "pm");
      i += 5;
      continue;
    }
    if (rest.size() >= 3 && (rest.substr(0, 3) == "A/P" || rest.substr(0, 3) == "a/p")) {
      // Before noon the letter before the slash is written, from noon on the letter after it.
      char marker = f.hour < 12 ? rest[0] : rest[2];
      out.push_back(marker);
      i += 3;
      continue;
    }
    char l = AsciiLower(c);
    size_t run = 1;
    while (i + run < pattern.size() && AsciiLower(pattern[i + run]) == l) ++run;
    // Without a marker the hour runs 0-23; with one, 0 and 12 both show as 12.
    int hour = twelveHour ? (f.hour % 12 == 0 ? 12 : f.hour % 12) : f.hour;
    switch (l) {
      case 'y':
        if (run >= 3)
          out += fmt::format("{:04}", f.year);
        else if (run == 2)
          out += Pad2(f.year % 100);
        else
          out += fmt::format("{}", DaysFromCivil(f.year, static_cast<unsigned>(f.month),
                                                 static_cast<unsigned>(f.day)) -
                                       DaysFromCivil(f.year, 1, 1) + 1);
        break;
      case 'm':
        // An 'm' run is the minute only right after an hour field and only as "m" or "mm". In
        // "HMS" the M shows 5, while in "dd.mm.yyyy" it is the month.
        if (afterHour && run <= 2)
          out += NumberField(f.minute, run);
        else
          out += NameField(f.month, run, kMonthNames[f.month - 1]);
        break;
      case 'd':
        out += NameField(f.day, run, kDayNames[f.weekday]);
        break;
      case 'h':
        out += NumberField(hour, run);
        break;
      case 'n':
        out += NumberField(f.minute, run);
        break;
      case 's':
        out += NumberField(f.second, run);
        break;
      default:
        out.append(pattern.substr(i, run));
        break;
    }
    // Only a date field updates afterHour. Separators leave it alone, so in "hh:mm" the mm is
    // still the minute.
    if (l == 'h') {
      afterHour = true;
    } else if (l == 'y' || l == 'm' || l == 'd' || l == 'n' || l == 's') {
      afterHour = false;
    }
    i += run;
  }
  return out;
}

// The decimal digits of |value| rounded half away from zero to `decimals` places, from its
// 15-significant-digit form as VB rounds. Returns the integer and the fraction digits.
void RoundDecimal(double value, int decimals, std::string& integer, std::string& fraction) {
  // Fifteen significant digits: 1.005 is stored slightly below 1.005 but prints as
  // 1.00500000000000e+00, so it rounds to 1.01.
  std::string sci = fmt::format("{:.14e}", std::fabs(value));  // d.dddddddddddddde+XX
  size_t e = sci.find('e');
  int exponent = std::stoi(sci.substr(e + 1));
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);  // 15 digits
  // Place the decimal point: digits[0] has weight 10^exponent.
  int pointAt = exponent + 1;  // number of integer digits (may be <= 0 or > 15)
  // Values below 1 get leading zeros. For 0.0125 the exponent is -2 and pointAt is -1, so one zero
  // goes in front and the point moves before all digits.
  if (pointAt <= 0) {
    digits.insert(0, static_cast<size_t>(-pointAt), '0');
    pointAt = 0;
  } else if (pointAt > static_cast<int>(digits.size())) {
    digits.append(static_cast<size_t>(pointAt) - digits.size(), '0');
  }
  size_t keep = static_cast<size_t>(pointAt + decimals);
  if (digits.size() < keep) digits.append(keep - digits.size(), '0');
  // Only the first dropped digit decides the rounding. The digits are of the absolute value, so
  // halves round away from zero.
  bool roundUp = digits.size() > keep && digits[keep] >= '5';
  digits.erase(keep);
  if (roundUp) {
    size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(0, 1, '1');
      ++pointAt;
    } else {
      ++digits[k - 1];
    }
  }
  integer = digits.substr(0, static_cast<size_t>(pointAt));
  fraction = digits.substr(static_cast<size_t>(pointAt));
  size_t nz = integer.find_first_not_of('0');
  // A zero integer part comes back empty: 0.125 to two decimals gives "" and "13".
  integer = nz == std::string::npos ? std::string() : integer.substr(nz);
}

// One placeholder of the integer or fraction part, or literal text standing between placeholders.
struct NumberToken {
  enum Kind { Zero, Hash, Literal } kind;
  std::string text;
};

// VB's number pattern for the forms the add-in uses: "0", "00", "0.00", "#,##0", "0.00KB".
// Digit placeholders "0" (a digit always) and "#" (a digit when there is one), one decimal
// point, a comma between integer placeholders for digit grouping, and literal text around them.
std::string FormatNumberPattern(double value, std::string_view pattern) {
  if (!std::isfinite(value)) return FormatDouble(value);
  // Sections: positive;negative;zero.
  std::vector<std::string_view> sections;
  // Splits at each ';' into the positive, negative and zero sections.
  for (size_t start = 0;;) {
    size_t semi = pattern.find(';', start);
    sections.push_back(pattern.substr(start, semi == std::string_view::npos ? semi : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  std::string_view section = sections[0];
  bool negativeSection = false;
  // The negative section is used only when present and non-empty, and it brings its own sign, such
  // as the parentheses of "0;(0)".
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    negativeSection = true;
  }

  std::vector<NumberToken> intPart, fracPart;
  std::string prefix, suffix;
  bool seenDigit = false, seenPoint = false, grouping = false;
  std::string pendingLiteral;
  // Text before the first placeholder is the prefix. Text after one waits in pendingLiteral until
  // another placeholder or the point files it as a token; otherwise it becomes the suffix. In
  // "000-0000" the "-" is a token, and in "0.00KB" the "KB" is the suffix.
  auto literal = [&](std::string_view text) {
    if (!seenDigit)
      prefix.append(text);
    else
      pendingLiteral.append(text);
  };
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '"') {
      size_t end = section.find('"', i + 1);
      if (end == std::string_view::npos) end = section.size();
      literal(section.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '\\') {
      if (i + 1 < section.size()) literal(section.substr(++i, 1));
    } else if (c == '0' || c == '#') {
      auto& part = seenPoint ? fracPart : intPart;
      if (!pendingLiteral.empty()) {
        part.push_back({NumberToken::Literal, pendingLiteral});
        pendingLiteral.clear();
      }
      part.push_back({c == '0' ? NumberToken::Zero : NumberToken::Hash, {}});
      seenDigit = true;
    } else if (c == '.' && !seenPoint) {
      if (!pendingLiteral.empty()) {
        intPart.push_back({NumberToken::Literal, pendingLiteral});
        pendingLiteral.clear();
      }
      seenPoint = true;
      seenDigit = true;
    } else if (c == ',' && seenDigit && !seenPoint) {
      grouping = true;
    } else {
      literal(section.substr(i, 1));
    }
  }
  suffix = pendingLiteral;

  // decimals counts the fraction placeholders, and minDecimals is the position of the last "0"
  // among them: "#.##" gives 2 and 0, "0.00" gives 2 and 2.
  int decimals = 0;
  int minDecimals = 0;
  for (const auto& t : fracPart) {
    if (t.kind == NumberToken::Literal) continue;
    ++decimals;
    if (t.kind == NumberToken::Zero) minDecimals = decimals;
  }
  std::string integer, fraction;
  RoundDecimal(value, decimals, integer, fraction);
  bool isZero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  // The zero section applies only to values that are not negative. -0.001 with "0.00" stays in the
  // first section and, since it rounds to zero, gets no minus sign.
  if (isZero && sections.size() >= 3 && !sections[2].empty() && value >= 0)
    return FormatNumberPattern(0.0, sections[2]);
  // Optional trailing decimals drop their zeros.
  while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0')
    fraction.pop_back();

  // Integer digits fill the placeholders from the right; the leftmost takes any digits left over.
  int placeholders = 0;
  for (const auto& t : intPart) placeholders += t.kind != NumberToken::Literal;
  // The first "0" from the left fixes how many digits are always shown.
  int minIntegerDigits = 0;
  int index = 0;
  for (const auto& t : intPart) {
    if (t.kind == NumberToken::Literal) continue;
    ++index;
    if (t.kind == NumberToken::Zero) {
      // Every placeholder from the first "0" rightwards always shows a digit. "#,##0" has four
      // placeholders with the first "0" fourth, giving 1, and "000-0000" gives 7.
      minIntegerDigits = placeholders - index + 1;
      break;
    }
  }
  if (static_cast<int>(integer.size()) < minIntegerDigits)
    integer.insert(0, static_cast<size_t>(minIntegerDigits) - integer.size(), '0');

  std::string body;
  bool literalsInside = false;
  for (const auto& t : intPart) literalsInside |= t.kind == NumberToken::Literal;
  // Grouping applies only when no literal stands among the integer placeholders.
  if (!literalsInside) {
    if (grouping) {
      std::string grouped;
      for (size_t k = 0; k < integer.size(); ++k) {
        // A comma goes before each digit whose count of following digits is a multiple of three:
        // "1234568" becomes "1,234,568".
        if (k > 0 && (integer.size() - k) % 3 == 0) grouped.push_back(',');
        grouped.push_back(integer[k]);
      }
      integer = grouped;
    }
    body = integer;
  } else {
    // Literal text among the placeholders stays where it stands.
    std::string rev;
    size_t left = integer.size();
    int seen = 0;
    // Going right to left, each placeholder takes one digit and the leftmost takes all that
    // remain. So 5551234 in "000-0000" puts 1234 after the "-" and 555 before it.
    for (auto it = intPart.rbegin(); it != intPart.rend(); ++it) {
      if (it->kind == NumberToken::Literal) {
        rev.insert(0, it->text);
        continue;
      }
      ++seen;
      if (seen == placeholders) {
        rev.insert(0, integer.substr(0, left));
        left = 0;
      } else if (left > 0) {
        rev.insert(0, 1, integer[--left]);
      }
    }
    body = rev;
  }
  // The point is written whenever the pattern has one, so 5 with "#.##" gives "5.". Placeholders
  // past the kept digits write nothing.
  if (seenPoint) {
    body.push_back('.');
    size_t next = 0;
    for (const auto& t : fracPart) {
      if (t.kind == NumberToken::Literal) {
        body += t.text;
      } else if (next < fraction.size()) {
        body.push_back(fraction[next++]);
      }
    }
  }
  // The minus sign is left out for a negative section or a value that rounds to zero.
  std::string sign = value < 0 && !isZero && !negativeSection ? "-" : "";
  return sign + prefix + body + suffix;
}

}  // namespace

const Locale& CurrentLocale() {
  // The lock covers only the read; callers get a reference to the shared object itself.
  std::lock_guard lock(gLocaleMutex);
  return gLocale;
}

void SetLocale(Locale locale) {
  std::lock_guard lock(gLocaleMutex);
  gLocale = std::move(locale);
}

Date Now() {
  // A pinned serial is returned exactly as stored. The real clock gives local time cut to whole
  // seconds.
  if (gPinned.load()) return Date{gPinnedSerial.load()};
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  int64_t day = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                              static_cast<unsigned>(local.tm_mday)) -
                kOleEpochFromUnix;
  return MakeDate(day, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

Date Today() {
  // Split rounds first, so a time in the last half second of a day gives the next day.
  return MakeDate(Split(Now()).day, 0);
}

void PinNow(Date when) {
  // Negative serials unpin instead, so no date before 30 December 1899 can be pinned.
  if (when.serial < 0) {
    UnpinNow();
    return;
  }
  // The serial is stored before the flag, so under the default sequentially consistent ordering a
  // Now that sees the flag also sees this serial.
  gPinnedSerial.store(when.serial);
  gPinned.store(true);
}

void UnpinNow() {
  gPinned.store(false);
}

Date DateSerial(int year, int month, int day) {
  // Two-digit years follow VB's window: 0-29 are 2000-2029, 30-99 are 1930-1999.
  if (year >= 0 && year <= 29)
    year += 2000;
  else if (year >= 30 && year <= 99)
    year += 1900;
  // Floor division moves month overflow into the year: month 13 gives year + 1 and month 1, while
  // month 0 gives year - 1 and month 12.
  int64_t m0 = static_cast<int64_t>(month) - 1;
  int64_t y = year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
  int64_t m = ((m0 % 12) + 12) % 12 + 1;
  // The day is added to the first of the month, so day 0 is the last day of the month before, and
  // 30 February 2024 is 1 March.
  int64_t days = DaysFromCivil(y, static_cast<unsigned>(m), 1) + (static_cast<int64_t>(day) - 1) -
                 kOleEpochFromUnix;
  // The check converts back to a calendar year; a year outside 100..9999 raises invalid procedure
  // call, not overflow.
  Civil c = CivilFromDays(days + kOleEpochFromUnix);
  if (c.year < 100 || c.year > 9999) Raise(err::kInvalidProcedureCall);
  return MakeDate(days, 0);
}

Date TimeSerial(int hour, int minute, int second) {
  int64_t total = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
  // Floor division keeps the second of the day in 0..86399. -1 hour is day -1 with 82800 seconds,
  // read as 23:00 on 29 December 1899.
  int64_t day = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  return MakeDate(day, total - day * 86400);
}

int Year(Date d) {
  // Each accessor explodes the whole date, so any serial outside the date range raises overflow
  // through Split.
  return Explode(d).year;
}
int Month(Date d) {
  return Explode(d).month;
}
int Day(Date d) {
  return Explode(d).day;
}
int Hour(Date d) {
  return Explode(d).hour;
}
int Minute(Date d) {
  return Explode(d).minute;
}
int Second(Date d) {
  return Explode(d).second;
}

std::string FormatShortDate(Date d) {
  Locale locale = LocaleCopy();
  return RenderPicture(Explode(d), locale.shortDate, locale);
}

std::string FormatLongTime(Date d) {
  Locale locale = LocaleCopy();
  return RenderPicture(Explode(d), locale.longTime, locale);
}

std::string FormatDateGeneral(Date d) {
  Parts p = Split(d);
  // Day 0 always shows as a time only, even at midnight; other days drop the time when it rounds
  // to midnight.
  if (p.day == 0) return FormatLongTime(d);
  if (p.second == 0) return FormatShortDate(d);
  return FormatShortDate(d) + " " + FormatLongTime(d);
}

std::string Format(const Variant& value, std::string_view pattern) {
  if (value.IsNull()) return {};
  if (pattern.empty()) return value.ToString();

  // The value as a date serial or a number; a text that is neither comes back unchanged.
  bool isDate = value.Type() == VarType::Date;
  double number = 0.0;
  if (isDate) {
    number = value.GetDate().serial;
  } else if (value.IsString()) {
    // A numeric string is read with Val, so "42" formats as the number 42.
    if (!IsNumeric(value.GetString())) return value.GetString();
    number = Val(value.GetString());
  } else if (!value.IsArray()) {
    number = value.ToDouble();
  } else {
    Raise(err::kTypeMismatch);
  }

  // The named forms are checked first because their words contain date letters such as 'd', 'h' or
  // 'n', which IsDatePattern would accept.
  if (EqualsNoCase(pattern, "General Date")) return FormatDateGeneral(Date{number});
  if (EqualsNoCase(pattern, "Short Date")) return FormatShortDate(Date{number});
  if (EqualsNoCase(pattern, "Long Time")) return FormatLongTime(Date{number});
  // A plain number with a date pattern is read as a serial; one outside the date range raises
  // overflow.
  if (IsDatePattern(pattern)) return FormatDatePattern(Explode(Date{number}), pattern);
  return FormatNumberPattern(number, pattern);
}

}  // namespace vb
