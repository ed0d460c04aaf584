#pragma once
// Numbers as VB converts and formats them.

#include <cstdint>
#include <string>
#include <string_view>

namespace vb {

// IsNumeric for a text: surrounding blanks and tabs, a sign, digits, one decimal point, an
// exponent (E or D), &H and &O literals up to 32 bits. An empty or blank text is not numeric.
bool IsNumeric(std::string_view s);
// Val: the leading numeric part of a text (blanks, tabs and line feeds inside it are skipped, as
// VB does), 0 when none; &HFFFF is -1 as in VB. Error 6 when it does not fit a Double.
double Val(std::string_view s);
// CInt and CLng with banker's rounding (2.5 -> 2, 3.5 -> 4); error 6 on overflow.
int16_t CInt(double value);
int32_t CLng(double value);
// CStr of a Double as VB writes it: up to 15 significant digits, no trailing zeros,
// "1E+20" style exponents for very large or small values.
std::string FormatDouble(double value);
std::string CStr(bool value);  // "True" / "False"
std::string CStr(int32_t value);
std::string Hex(int64_t value);

}  // namespace vb
