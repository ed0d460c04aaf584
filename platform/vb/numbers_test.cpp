/*
 * Tests the numeric conversions against tables of inputs and the results VB gives, including the
 * overflow cases that raise error 6.
 */
#include "platform/vb/numbers.h"

#include <gtest/gtest.h>

#include "platform/vb/error.h"

namespace vb {
namespace {

TEST(Numbers, IsNumeric) {
  struct Case {
    const char* text;
    bool numeric;
  };
  // "1 2" is not numeric, though Val reads it as 12, because IsNumeric trims blanks only at the
  // ends. "&H100000000" needs 33 bits, and "1e400" overflows a Double.
  const Case cases[] = {
      {"12", true},    {"  -12  ", true},      {"+3.5", true},   {".5", true},
      {"5.", true},    {"1e3", true},          {"1.5E-3", true}, {"2D2", true},
      {"&H1F", true},  {"&hff", true},         {"&O17", true},   {"&17", true},
      {"\t7\t", true}, {"&HFFFFFFFF", true},   {"", false},      {"   ", false},
      {"-", false},    {".", false},           {"1.2.3", false}, {"12abc", false},
      {"1e", false},   {"e3", false},          {"&H", false},    {"&HG", false},
      {"&O8", false},  {"&H100000000", false}, {"1 2", false},   {"1e400", false},
      {"--1", false},  {"Null", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
}

TEST(Numbers, ValTakesTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // "&HFFFF" is -1 because a literal of up to 16 bits is an Integer, while "&H10000" needs 17 bits
  // and stays 65536 as a Long. "1e" stops before the exponent marker that has no digits.
  const Case cases[] = {
      {"12abc", 12}, {"  12.5 kg", 12.5}, {"1 2 3", 123},     {"1\t2", 12},
      {"- 4", -4},   {"1.2.3", 1.2},      {"1e3x", 1000},     {"1e", 1},
      {"2d2", 200},  {".5", 0.5},         {"abc", 0},         {"", 0},
      {"&H1F", 31},  {"&HFFFF", -1},      {"&H10000", 65536}, {"&HFFFFFFFF", -1},
      {"&O17", 15},  {"&17", 15},         {"&Hzz", 0},        {"-", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
  EXPECT_THROW(Val("1e400"), Error);
}

TEST(Numbers, BankersRoundingAndOverflow) {
  struct Case {
    double value;
    int32_t expected;
  };
  const Case cases[] = {{2.5, 2}, {3.5, 4},    {-2.5, -2},  {-3.5, -4}, {0.5, 0},
                        {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CInt(c.value), c.expected) << c.value;
    EXPECT_EQ(CLng(c.value), c.expected) << c.value;
  }
  EXPECT_EQ(CInt(32767.4), 32767);
  // -32768.5 lies halfway between -32768 and -32769; rounding to even gives -32768, which fits,
  // while 32767.5 rounds to 32768 and overflows.
  EXPECT_EQ(CInt(-32768.5), -32768);  // rounds to even, inside the range
  EXPECT_EQ(CLng(2147483647.0), 2147483647);
  for (double bad : {32767.5, -32769.0, 1e10}) {
    try {
      CInt(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), err::kOverflow);
    }
  }
  EXPECT_THROW(CLng(2147483647.5), Error);
  // NaN fails both range comparisons, so it raises overflow instead of being cast.
  EXPECT_THROW(CLng(std::numeric_limits<double>::quiet_NaN()), Error);
}

TEST(Numbers, DoublesWrittenAsCStr) {
  struct Case {
    double value;
    const char* text;
  };
  // 1234567890123456 has 16 digits and is rounded to 15 significant ones with an exponent. 0.1 +
  // 0.2 prints as 0.3 because the 15-digit form drops the binary error.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E+15"},
      {1234567890123456, "1.23456789012346E+15"},
      {0.0001, "0.0001"},
      {1.0 / 30000, "3.33333333333333E-05"},
      {1e-20, "1E-20"},
      {0.1 + 0.2, "0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
}

TEST(Numbers, OtherConversions) {
  EXPECT_EQ(CStr(true), "True");
  EXPECT_EQ(CStr(false), "False");
  EXPECT_EQ(CStr(-42), "-42");
  EXPECT_EQ(Hex(255), "FF");
  EXPECT_EQ(Hex(0), "0");
  EXPECT_EQ(Hex(-1), "FFFFFFFF");
  EXPECT_THROW(Hex(int64_t{1} << 40), Error);
}

}  // namespace
}  // namespace vb
