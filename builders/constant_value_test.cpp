#include "builders/constant_value.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
