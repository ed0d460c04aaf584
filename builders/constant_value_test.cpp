#include "builders/constant_value.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

namespace brevanto::builders {
namespace {

// The constants the values below may name.
bool Known(std::string_view name) {
  return vb::EqualsNoCase(name, "kMax") || vb::EqualsNoCase(name, "esOpen");
}

TEST(ConstantValue, WhatVBTakesAsAConstantOfTheType) {
  struct Case {
    const char* value;
    const char* type;
    std::string problem;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"-1", "Integer", ""},
      {"&H7FFF& Or &O17", "Long", ""},
      {"1.5E+3 * (2 - kMax) \\ 3 Mod 2 ^ 2", "Double", ""},
      {"kMax <= 3 And Not (kMax <> 2)", "Boolean", ""},
      {"\"12\"", "Long", ""},
      {"\"a\" & \"b\" & 1", "String", ""},
      {"#1/2/2000#", "Date", ""},
      {"EState.esOpen", "(None)", ""},
      {"[kMax] + 1", "Long", ""},
      {"Nothing", "Object", ""},
      {"Null", "Variant", ""},
      {"", "Long", "the value is empty"},
      {"1 +", "Long", "a value is missing after \"+\""},
      {"-", "Long", "a value is missing after \"-\""},
      {"(1", "Long", "a \"(\" is not closed by \")\""},
      {"(1 *)", "Long", "a value is missing after \"*\""},
      {"1)", "Long", "\")\" closes no \"(\""},
      {"1 2", "Long", "\"2\" follows a value without an operator between them"},
      {"abc", "Long",
       "\"abc\" is no constant that the module, the project or the VB libraries "
       "declare"},
      {"Len(\"x\")", "Long", "\"Len\" is called, and a constant calls nothing"},
      {"\"x\"", "Long", "the text \"x\" is no number"},
      {"\"open", "String", "a text has no closing quote"},
      {"1 ' one", "Long", "\"'\" ends the statement there"},
      {"1: 2", "Long", "\":\" ends the statement there"},
      {"Nothing", "Long", "Nothing is a value only of an object"},
      {"Null", "(None)", ""},
      {"Null", "String", "Null is a value only of a Variant"},
      {"(Null)", "Long", "Null is a value only of a Variant"},
      {"1", "Object", "a constant object can only be Nothing"},
      {"If", "Long", "\"If\" stands where a value is wanted"},
      // Literals as VB reads them, and what their type holds.
      {".5 + 1# + 2@ + 3! + 4%", "Double", ""},
      {"&HFFFF", "Integer", ""},
      {"-32768", "Integer", ""},
      {"- -255", "Byte", ""},
      {"-1", "Byte", "-1 is out of the Byte type's range, 0 to 255"},
      {"255.5", "Byte", "255.5 is out of the Byte type's range, 0 to 255"},
      {"40000", "Integer", "40000 is out of the Integer type's range, -32768 to 32767"},
      {"&HFFFF&", "Integer", "&HFFFF& is out of the Integer type's range, -32768 to 32767"},
      {"3000000000", "Long",
       "3000000000 is out of the Long type's range, -2147483648 to 2147483647"},
      {"40000% + 1", "Long", "40000% is out of the Integer type's range, -32768 to 32767"},
      {"&H1FFFFFFFF", "Variant", "&H1FFFFFFFF is out of the Long type's range"},
      {"12abc", "Long", "12abc is no number VB reads"},
      {"&HFG", "Long", "&HFG is no number VB reads"},
      {"&O8", "Long", "&O8 is no number VB reads"},
      {"1E", "Double", "1E is no number VB reads"},
      {"1$", "Long", "1$ is no number VB reads"},
      // Dates as VB reads them: a month past 12 before a day up to 12 is read the other way
      // round, a year of two digits is one of 1930 to 2029.
      {"#25/12/2000#", "Date", ""},
      {"#2/29/2000#", "Date", ""},
      {"#2/29/00#", "Date", ""},
      {"#1/1/100#", "Date", ""},
      {"#12/31/9999 11:59:59 PM#", "Date", ""},
      {"#2000-12-31#", "Date", ""},
      {"#January 31, 2000#", "Date", ""},
      {"#31-Dec-1999 23:59#", "Date", ""},
      {"#0:00#", "Date", ""},
      {"#12 AM#", "Date", ""},
      {"#2/30/2001#", "Date", "#2/30/2001# is no date VB reads: February 2001 has no day 30"},
      {"#2/29/1900#", "Variant", "#2/29/1900# is no date VB reads: February 1900 has no day 29"},
      {"#2/29/30#", "Date", "#2/29/30# is no date VB reads: February 1930 has no day 29"},
      {"#13/45/2000#", "Date", "#13/45/2000# is no date VB reads: there is no month 13"},
      {"#1/1/10000#", "Date",
       "#1/1/10000# is no date VB reads: the year 10000 is out of 100 to 9999"},
      {"#1/0/2000#", "Date", "#1/0/2000# is no date VB reads: January 2000 has no day 0"},
      {"#Feb 30, 2004#", "Date", "#Feb 30, 2004# is no date VB reads: February 2004 has no day 30"},
      {"#24:00:00#", "Date", "#24:00:00# is no time VB reads: the hour 24 is past 23"},
      {"#1/2/2000 13:00 PM#", "Date",
       "#1/2/2000 13:00 PM# is no time VB reads: the hour 13 is past 12"},
      {"#12:60#", "Date", "#12:60# is no time VB reads: the minute 60 is past 59"},
      {"#1:02:60 AM#", "Date", "#1:02:60 AM# is no time VB reads: the second 60 is past 59"},
      {"#Someday 1, 2000#", "Date", "#Someday 1, 2000# is no date VB reads"},
      {"#1/2/3/4#", "Date", "#1/2/3/4# is no date VB reads"},
      {"Nothing Is Nothing", "Variant",
       "\"Is\" compares objects, and a constant expression compares none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ConstantProblem(c.value, c.type, Known), c.problem);
  }
}

// -- Values drawn from the whole class ----------------------------------------------------------

// The integral range of a type whose literals the check holds to it; none of the others.
struct Bounds {
  int64_t low, high;
};
const Bounds* BoundsOf(const std::string& type) {
  static const Bounds kByte{0, 255}, kInteger{-32768, 32767}, kLong{-2147483648LL, 2147483647LL};
  if (type == "Byte") return &kByte;
  if (type == "Integer") return &kInteger;
  if (type == "Long") return &kLong;
  return nullptr;
}

std::string HexDigits(uint64_t bits, int base) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[bits % static_cast<uint64_t>(base)]);
    bits /= static_cast<uint64_t>(base);
  } while (bits != 0);
  return digits;
}

// An integral number `v` written as VB reads it back as `v`: in decimal, maybe with a suffix
// whose type holds it; or in hex or octal, of 16 bits alone where an Integer holds it, else of 32
// bits with "&".
std::string Written(int64_t v) {
  const bool integer = v >= -32768 && v <= 32767;
  switch (*rc::gen::inRange(0, 4)) {
    case 0: {
      // The sign applies to the literal after it, which its suffix's type must hold; beyond 7
      // digits a Single rounds.
      const int64_t magnitude = v < 0 ? -v : v;
      std::vector<std::string> suffixes = {"", "#", "@"};
      if (magnitude <= 9999999) suffixes.emplace_back("!");
      if (magnitude <= 2147483647) suffixes.emplace_back("&");
      if (magnitude <= 32767) suffixes.emplace_back("%");
      return (v < 0 ? "-" : "") + std::to_string(magnitude) + *rc::gen::elementOf(suffixes);
    }
    case 1:
    case 2: {
      const int base = *rc::gen::element(8, 16);
      const std::string prefix = base == 16 ? *rc::gen::element<std::string>("&H", "&h")
                                            : *rc::gen::element<std::string>("&O", "&o");
      if (integer) {
        const auto bits = static_cast<uint16_t>(static_cast<int16_t>(v));
        return prefix + HexDigits(bits, base) + *rc::gen::element<std::string>("", "%");
      }
      return prefix + HexDigits(static_cast<uint32_t>(static_cast<int32_t>(v)), base) + "&";
    }
    default:
      // After a sign, apart or not.
      if (v < 0) return *rc::gen::element<std::string>("-", "- ") + std::to_string(-v);
      return *rc::gen::element<std::string>("", "+", "- -") + std::to_string(v);
  }
}

// An integral value in the bounds, near their edges more often than not.
int64_t Near(const Bounds& b) {
  switch (*rc::gen::inRange(0, 5)) {
    case 0:
      return b.low;
    case 1:
      return b.high;
    case 2:
      return b.low + *rc::gen::inRange<int64_t>(0, 3);
    case 3:
      return b.high - *rc::gen::inRange<int64_t>(0, 3);
    default:
      return *rc::gen::inRange<int64_t>(b.low, b.high + 1);
  }
}

// The last day of the month, as the clock's own calendar counts it.
int LastDay(int year, int month) {
  int day = 31;
  while (vb::Day(vb::DateSerial(year, month, day)) != day) --day;
  return day;
}

// A date literal near the edges of what VB reads (the years 100 and 9999, the first and last day
// of a month, February 29, midnight and the day's last second), in one of the forms VB reads; with
// `past`, just past one of them.
std::string DateNear(bool past) {
  int year = *rc::gen::element(100, 9999, 2000, 1900, 2001, 2004);
  if (*rc::gen::arbitrary<bool>()) year = *rc::gen::inRange(100, 10000);
  int month = *rc::gen::element(1, 2, 12, *rc::gen::inRange(1, 13));
  int day = *rc::gen::element(1, LastDay(year, month), *rc::gen::inRange(1, LastDay(year, month)));
  std::string time = *rc::gen::element<std::string>("", " 0:00:00", " 23:59:59", " 11:59:59 PM",
                                                    " 12:00 AM", " 8:05");
  if (past) {
    switch (*rc::gen::inRange(0, 5)) {
      case 0:
        day = LastDay(year, month) + 1;
        break;
      case 1:
        // A month past 12 is read as the day only before a day up to 12.
        month = 13;
        day = *rc::gen::inRange(13, 32);
        break;
      case 2:
        year = 10000;
        break;
      case 3:
        time = *rc::gen::element<std::string>(" 24:00:00", " 13:00 PM", " 12:60", " 1:02:60 AM");
        break;
      default:
        day = 0;
        break;
    }
  }
  const std::string y = std::to_string(year), m = std::to_string(month), d = std::to_string(day);
  if (*rc::gen::arbitrary<bool>()) return "#" + m + "/" + d + "/" + y + time + "#";
  return "#" + y + "-" + m + "-" + d + time + "#";
}

// A value of operands and operators, at least `least` of them: literals of every form, the
// constants Known gives (plain, in another letter case, in brackets, qualified), texts of a number
// and dates, and values in parentheses, after signs and Not. With `text`, texts that are no number
// and numbers, which only "&" joins.
std::string Expression(bool text, int depth, int least = 0);

std::string Operand(bool text, int depth) {
  std::vector<std::string> atoms = {
      Written(*rc::gen::inRange<int64_t>(-40000, 40000)),
      *rc::gen::element<std::string>("1.5", ".25", "2.5E+3", "1E-3", "4D2", "0.5#", "1.25@"),
      *rc::gen::element<std::string>("kMax", "KMAX", "[kMax]", "esOpen", "EState.esOpen", "True",
                                     "False", "Empty"),
      *rc::gen::element<std::string>("#1/2/2000#", "#12:30:00 PM#", "#1/2/2000 8:05:00 AM#"),
      *rc::gen::element<std::string>("\"12\"", "\" 3.5 \"", "\"-1E2\""),
  };
  if (depth < 2) atoms.push_back("(" + Expression(text, depth + 1) + ")");
  if (text) return *rc::gen::element<std::string>("\"\"", "\"a\"\"b\"", "\"it's\"", atoms[0]);
  return *rc::gen::element<std::string>("", "", "-", "Not ", "+") + *rc::gen::elementOf(atoms);
}

std::string Expression(bool text, int depth, int least) {
  std::string value = Operand(text, depth);
  const int more = *rc::gen::inRange(least, 3);
  for (int i = 0; i < more; ++i) {
    value +=
        text ? std::string(" & ")
             : *rc::gen::element<std::string>(" + ", " - ", " * ", " / ", " \\ ", " ^ ", " Mod ",
                                              " And ", " Or ", " Xor ", " Eqv ", " Imp ", " = ",
                                              " <> ", " <= ", " >= ", " < ", " > ", "*", "+", "-");
    value += Operand(text, depth);
  }
  return value;
}

TEST(ConstantValue, EveryShapeOfAConstantIsTakenAndEverySlipInItRefused) {
  const bool held = rc::check([] {
    const std::string type =
        *rc::gen::element<std::string>("Byte", "Integer", "Long", "Single", "Double", "Currency",
                                       "Boolean", "String", "Date", "Variant", "(None)", "Object");
    const Bounds* bounds = BoundsOf(type);
    const bool object = type == "Object";
    const bool variant = type == "Variant" || type == "(None)";
    const bool text = type == "String";
    // A text is held to being a number only for a number's type (a Date's is left to VB).
    const bool number = !object && !variant && !text && type != "Date";

    // Taken: a number alone within the type's range, or an expression of every shape (what one
    // of several terms comes to, a division by zero among them, is left to VB).
    std::string value;
    if (object) {
      value = "Nothing";
    } else if (bounds && *rc::gen::arbitrary<bool>()) {
      value = Written(Near(*bounds));
    } else if ((type == "Date" || variant) && *rc::gen::arbitrary<bool>()) {
      value = DateNear(false);
    } else {
      // Texts that are no number only where the type holds a text; a number alone is held to
      // the range (above), so here an operator joins it to another.
      value = Expression((text || variant) && *rc::gen::arbitrary<bool>(), 0, bounds ? 1 : 0);
      if (variant && *rc::gen::inRange(0, 4) == 0) value = "Null";
    }
    RC_LOG() << type << ": " << value << std::endl;
    RC_ASSERT(ConstantProblem(value, type, Known).empty());

    // Refused: the same value with one slip.
    std::vector<std::string> slips = {
        value + *rc::gen::element<std::string>(" +", " Mod", " And", " &"),
        "(" + value,
        value + ")",
        value + " kMax",
        value + " + kUnknown",
        value + " + kMax(1)",
        value + *rc::gen::element<std::string>(" ' note", ": x = 1", " _"),
        value + " + " +
            *rc::gen::element<std::string>("32768%", "&H10000%", "2147483648&", "&H100000000",
                                           "&HG", "&O8", "1E", "12abc", "1$"),
        value + " Is Nothing",
    };
    if (bounds) {
      const int64_t beyond = *rc::gen::arbitrary<bool>() ? bounds->high + 1 : bounds->low - 1;
      slips.push_back(beyond < 0 ? "-" + std::to_string(-beyond) : std::to_string(beyond));
    }
    if (!object) slips.push_back(DateNear(true));
    if (!variant && !object) slips.emplace_back("Null");
    if (!object && !variant) slips.emplace_back("Nothing");
    if (number) slips.push_back(value + " + \"x\"");
    if (object) slips.push_back(Expression(false, 0));
    const std::string slip = *rc::gen::elementOf(slips);
    RC_LOG() << "slip: " << slip << std::endl;
    RC_ASSERT(!ConstantProblem(slip, type, Known).empty());
  });
  EXPECT_TRUE(held);
}

}  // namespace
}  // namespace brevanto::builders
