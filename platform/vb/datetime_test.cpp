/*
 * Tests the date functions against known OLE serials, VB's rollover and rounding rules, the
 * regional forms under default and custom locales, the pinned clock, and Format's date and number
 * patterns. The fixture resets the shared locale before and after each test and unpins the clock
 * afterwards. Both are process-wide, so one test's settings would otherwise reach the next.
 */
#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/vb/error.h"

namespace vb {
namespace {

class DateTime : public ::testing::Test {
 protected:
  void SetUp() override { SetLocale(Locale{}); }
  void TearDown() override {
    SetLocale(Locale{});
    UnpinNow();
  }
  // Adding the two serials matches MakeDate for dates from 30 December 1899 on, where the time
  // fraction adds to the day number.
  static Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return Date{DateSerial(y, mo, d).serial + TimeSerial(h, mi, s).serial};
  }
};

TEST_F(DateTime, SerialsAreOleDates) {
  EXPECT_EQ(DateSerial(1899, 12, 30).serial, 0.0);
  // 30 and 31 December 1899 are days 0 and 1, so 1 January 1900 is day 2.
  EXPECT_EQ(DateSerial(1900, 1, 1).serial, 2.0);
  EXPECT_EQ(DateSerial(2026, 12, 14).serial, 46370.0);
  EXPECT_EQ(DateSerial(1899, 12, 29).serial, -1.0);
  // Months and days out of range roll over as in VB; two-digit years use VB's window.
  EXPECT_EQ(DateSerial(2026, 13, 1), DateSerial(2027, 1, 1));
  EXPECT_EQ(DateSerial(2026, 3, 0), DateSerial(2026, 2, 28));
  EXPECT_EQ(DateSerial(2026, 0, 1), DateSerial(2025, 12, 1));
  EXPECT_EQ(DateSerial(2024, 2, 30), DateSerial(2024, 3, 1));
  EXPECT_EQ(DateSerial(26, 1, 1), DateSerial(2026, 1, 1));
  EXPECT_EQ(DateSerial(99, 1, 1), DateSerial(1999, 1, 1));
  EXPECT_THROW(DateSerial(10000, 1, 1), Error);
  EXPECT_DOUBLE_EQ(TimeSerial(12, 0, 0).serial, 0.5);
  EXPECT_DOUBLE_EQ(TimeSerial(25, 0, 0).serial, 1.0 + 1.0 / 24);
  EXPECT_EQ(Hour(TimeSerial(-1, 0, 0)), 23);  // the day before, as VB rolls it
  // -3600 seconds floor to day -1 with 82800 seconds, a serial near -1.958 that Split reads as
  // 23:00 on 29 December.
  EXPECT_EQ(Day(TimeSerial(-1, 0, 0)), 29);
}

TEST_F(DateTime, FieldsOfADate) {
  Date d = At(2026, 12, 14, 7, 5, 9);
  EXPECT_EQ(Year(d), 2026);
  EXPECT_EQ(Month(d), 12);
  EXPECT_EQ(Day(d), 14);
  EXPECT_EQ(Hour(d), 7);
  EXPECT_EQ(Minute(d), 5);
  EXPECT_EQ(Second(d), 9);
  // Negative serials keep the time counting forward from midnight: -1.25 is 29 Dec 1899, 06:00.
  Date early{-1.25};
  EXPECT_EQ(Day(early), 29);
  EXPECT_EQ(Hour(early), 6);
  // A time a hair before midnight shows as the next day's midnight.
  Date almost{DateSerial(2026, 12, 14).serial + 0.9999999};
  // 0.9999999 of a day is 86399.99 seconds, which rounds to 86400 and carries into the next day.
  EXPECT_EQ(Day(almost), 15);
  EXPECT_EQ(Hour(almost), 0);
  // Outside 1 January 100 to 31 December 9999 there is no date.
  EXPECT_EQ(Year(DateSerial(100, 1, 1)), 100);
  // Half a day still falls on the last valid day, and one more whole day reaches the upper bound
  // and raises.
  EXPECT_EQ(Year(Date{DateSerial(9999, 12, 31).serial + 0.5}), 9999);
  EXPECT_THROW(Year(Date{DateSerial(9999, 12, 31).serial + 1}), Error);
  // A number with a date pattern is read as a serial, and 1e20 is far outside the range.
  EXPECT_THROW(Format(1e20, "yyyy"), Error);
}

TEST_F(DateTime, RegionalForms) {
  Date d = At(2026, 12, 14, 7, 5, 9);
  EXPECT_EQ(FormatShortDate(d), "12/14/2026");
  EXPECT_EQ(FormatLongTime(d), "7:05:09 AM");
  EXPECT_EQ(FormatLongTime(At(2026, 1, 1, 0, 0, 0)), "12:00:00 AM");
  EXPECT_EQ(FormatLongTime(At(2026, 1, 1, 12, 30, 0)), "12:30:00 PM");
  EXPECT_EQ(FormatLongTime(At(2026, 1, 1, 23, 59, 59)), "11:59:59 PM");
  EXPECT_EQ(FormatDateGeneral(d), "12/14/2026 7:05:09 AM");
  EXPECT_EQ(FormatDateGeneral(DateSerial(2026, 12, 14)), "12/14/2026");  // midnight: date only
  EXPECT_EQ(FormatDateGeneral(TimeSerial(15, 30, 45)), "3:30:45 PM");    // day 0: time only
  EXPECT_EQ(Variant(d).ToString(), "12/14/2026 7:05:09 AM");

  // With no 't' field in these pictures, the empty markers are never written; "HH" pads the
  // 24-hour hour.
  SetLocale(Locale{"dd.MM.yyyy", "HH:mm:ss", "", ""});
  EXPECT_EQ(FormatDateGeneral(d), "14.12.2026 07:05:09");
  SetLocale(Locale{"yyyy-MM-dd 'г.'", "H:mm:ss", "", ""});
  // Text in single quotes stays literal, non-ASCII letters included.
  EXPECT_EQ(FormatShortDate(d), "2026-12-14 г.");
  EXPECT_EQ(FormatLongTime(d), "7:05:09");
}

TEST_F(DateTime, NowCanBePinned) {
  Date pinned = At(2026, 12, 13, 9, 5, 3);
  PinNow(pinned);
  EXPECT_EQ(Now(), pinned);
  // Today drops the pinned time of day.
  EXPECT_EQ(Today(), DateSerial(2026, 12, 13));
  UnpinNow();
  Date real = Now();
  EXPECT_GT(Year(real), 2000);
  double seconds = (real.serial - std::floor(real.serial)) * 86400;
  // The real clock is cut to whole seconds, so the fraction is a whole number of seconds up to
  // floating-point error.
  EXPECT_NEAR(seconds, std::round(seconds), 1e-4);  // whole seconds
}

TEST_F(DateTime, FormatDatePatterns) {
  Variant morning = At(2026, 12, 13, 9, 5, 3);
  Variant afternoon = At(2026, 12, 13, 15, 30, 45);
  struct Case {
    const Variant& value;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {morning, "YYYYMMDD", "20261213"},
      {morning, "yyyymmdd", "20261213"},
      {morning, "HMS", "953"},  // m after an hour is the minute
      {afternoon, "HMS", "153045"},
      {morning, "hh:nn:ss", "09:05:03"},
      {morning, "hhnnss", "090503"},
      {morning, "hh:mm:ss", "09:05:03"},
      {morning, "dd.mm.yyyy", "13.12.2026"},
      {afternoon, "dd.mm.yyyy hh-nn-ss", "13.12.2026 15-30-45"},
      {afternoon, "yyyy-mm-dd", "2026-12-13"},
      {afternoon, "h:nn AM/PM", "3:30 PM"},
      {morning, "d mmm yy", "13 Dec 26"},
      {morning, "dddd, mmmm d", "Sunday, December 13"},
      {morning, "\"at\" hh\\h", "at 09h"},
      {afternoon, "Short Date", "12/13/2026"},
      {afternoon, "Long Time", "3:30:45 PM"},
      {afternoon, "General Date", "12/13/2026 3:30:45 PM"},
      {morning, "general date", "12/13/2026 9:05:03 AM"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.pattern;
  // 46369 is 13 December 2026 and .5 is noon; with no AM/PM marker "hh" gives 12.
  EXPECT_EQ(Format(46369.5, "yyyymmdd hh"), "20261213 12");  // a number is a date serial
}

TEST_F(DateTime, FormatNumberPatterns) {
  struct Case {
    Variant value;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {7, "0", "7"},
      {2.5, "0", "3"},  // Format rounds halves away from zero, unlike CInt
      {-2.5, "0", "-3"},
      {7, "00", "07"},
      {123, "00", "123"},
      {3.14159, "0.00", "3.14"},
      {0.125, "0.00", "0.13"},
      {1.005, "0.00", "1.01"},
      {2, "0.00", "2.00"},
      {-0.001, "0.00", "0.00"},
      {200704, "#,##0", "200,704"},
      {1234567.6, "#,##0", "1,234,568"},
      {0, "#,##0", "0"},
      {999.5, "#,##0", "1,000"},
      {-1234, "#,##0", "-1,234"},
      {196.0, "0.00KB", "196.00KB"},
      {200704.0 / 1024, "0.00KB", "196.00KB"},
      {0.5, "#.##", ".5"},
      {5, "#.##", "5."},
      {5551234, "000-0000", "555-1234"},
      {-5, "0;(0)", "(5)"},
      {0, "0;(0);\"zero\"", "zero"},
      {"42", "0.0", "42.0"},
      {"abc", "0.0", "abc"},
      {1e20, "0", "100000000000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value.ToString() << " " << c.pattern;
  EXPECT_EQ(Format(Null, "0"), "");
  EXPECT_EQ(Format(1.5, ""), "1.5");
  EXPECT_THROW(Format(Array(0, 1), "0"), Error);
}

}  // namespace
}  // namespace vb
