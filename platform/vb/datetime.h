#pragma once
// Dates and times: OLE dates, the regional forms VB uses, and Format patterns.

#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace vb {

// The regional settings that VB's date and time texts follow. The default is the en-US Windows
// forms: short date "M/d/yyyy" ("12/14/2026"), long time "h:mm:ss tt" ("7:05:09 AM").
struct Locale {
  std::string shortDate = "M/d/yyyy";
  std::string longTime = "h:mm:ss tt";
  std::string am = "AM";
  std::string pm = "PM";
};
// The reference stays valid until the next SetLocale.
const Locale& CurrentLocale();
void SetLocale(Locale locale);  // tests pin it

// Clock: the current local date and time, to the second. Tests pin it; PinNow with a negative
// serial, like UnpinNow, returns to the real clock.
Date Now();
Date Today();  // VB's Date function: today's date without a time
void PinNow(Date when);
void UnpinNow();

Date DateSerial(int year, int month, int day);
Date TimeSerial(int hour, int minute, int second);
int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);

// The texts VB writes for a date: the short date, the long time, and the general date (short
// date and long time; the date alone at midnight, the time alone on day 0).
std::string FormatShortDate(Date d);
std::string FormatLongTime(Date d);
std::string FormatDateGeneral(Date d);

// Format(value, pattern) for the patterns the system uses: numbers ("0", "00", "0.00", "#,##0",
// "0.00KB": "0" and "#" placeholders, one decimal point, "," for digit grouping, literal text,
// halves rounded away from zero), dates ("YYYYMMDD", "HMS", "hh:nn:ss", "dd.mm.yyyy" and the like:
// letters in any case, "m"/"mm" right after an hour field is the minute as in VB, "AM/PM") and the
// named forms "Short Date", "Long Time", "General Date". Null gives ""; a text that is not numeric
// comes back unchanged; an array raises 13.
std::string Format(const Variant& value, std::string_view pattern);

}  // namespace vb
