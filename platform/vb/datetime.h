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
const Locale& CurrentLocale();
void SetLocale(Locale locale);  // tests pin it

// Clock: the current local date and time. Tests can pin it (std::nullopt-like: serial < 0 unpins).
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

// Format(value, pattern) for the patterns the system uses: numbers ("0", "0.00", "#,##0",
// "00"), dates ("YYYYMMDD", "yyyy-mm-dd", "hh:nn:ss", "dd.mm.yyyy hh-nn-ss" and the like; "mm"
// next to "h"/"n" is minutes as in VB) and the named forms "Short Date", "Long Time",
// "General Date".
std::string Format(const Variant& value, std::string_view pattern);

}  // namespace vb
