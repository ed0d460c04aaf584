#include "formatter/code_converter.h"

#include <unicode/ucnv.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/errors/traced.h"
#include "platform/vb/utf8.h"

namespace brevanto::mCodeConverter {
namespace {

std::vector<std::string> gKeywords;
bool gTablesBuilt = false;

// Markers inside the working text. Comments and literals wait in their stores behind a number
// framed by a control character that code text does not hold, so that putting them back never
// touches code that happens to look like a marker.
constexpr char kCommentMark = '\x01';
constexpr char kStringMark = '\x02';
constexpr std::string_view kLinePrefix = "k ";
constexpr std::string_view kContinuation = "_\x0e\n";
constexpr std::string_view kCrLf = "\r\n";

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with) {
  std::string out;
  size_t from = 0;
  size_t at = text.find(find);
  if (at == std::string_view::npos) return std::string(text);
  out.reserve(text.size() + text.size() / 8);
  while (at != std::string_view::npos) {
    out.append(text, from, at - from);
    out += with;
    from = at + find.size();
    at = text.find(find, from);
  }
  out.append(text, from, std::string_view::npos);
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// One keyword's replacement, worked out from the shape of the entry.
struct Replacement {
  std::string find;
  std::string with;
};

std::vector<Replacement> BuildReplacements() {
  std::vector<Replacement> out;
  out.reserve(KeywordList().size());
  for (const std::string& entry : KeywordList()) {
    bool leading = entry.front() == ' ';
    char last = entry.back();
    std::string word(TrimBlanks(entry));
    Replacement r;
    if (last == ' ') {
      r.find = entry;
      r.with = " \\cf3" + word + "\\cf0  ";
    } else if (last == '(') {
      word.pop_back();
      r.find = leading ? entry : " " + entry;
      r.with = " \\cf3" + word + "\\cf0 (";
    } else {
      r.find = entry;
      r.with = " \\cf3" + word + "\\cf0 ";
    }
    out.push_back(std::move(r));
  }
  return out;
}

const std::vector<Replacement>& Replacements() {
  static const std::vector<Replacement> replacements = BuildReplacements();
  return replacements;
}

void AppendPlaceholder(std::string& line, char mark, size_t number) {
  line += mark;
  line += std::to_string(number);
  line += mark;
}

// Lifts the comment and the string literals of one logical line into the stores.
void LiftCommentAndStrings(std::string& line, std::vector<std::string>& comments,
                           std::vector<std::string>& strings) {
  size_t p = line.find('\'');
  if (p != std::string::npos) {
    size_t q1 = line.find('"');
    bool comment = true;
    if (q1 != std::string::npos && q1 < p) {
      size_t q2 = line.find('"', q1 + 1);
      // An apostrophe inside the line's first literal leaves the whole line without a comment.
      if (q2 != std::string::npos && p < q2) comment = false;
    }
    if (comment) {
      comments.push_back("\\cf1 " + line.substr(p) + "\\cf0 ");
      line.erase(p);
      AppendPlaceholder(line, kCommentMark, comments.size() - 1);
    }
  }
  size_t open = line.find('"');
  while (open != std::string::npos) {
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) break;
    strings.push_back("\\cf2 " + line.substr(open, close - open + 1) + "\\cf0 ");
    std::string placeholder;
    AppendPlaceholder(placeholder, kStringMark, strings.size() - 1);
    line.replace(open, close - open + 1, placeholder);
    open = line.find('"', open + 1);
  }
}

std::string PutBack(std::string_view text, const std::vector<std::string>& comments,
                    const std::vector<std::string>& strings) {
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == kCommentMark || c == kStringMark) {
      size_t end = i + 1;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      const auto& store = c == kCommentMark ? comments : strings;
      if (end > i + 1 && end < text.size() && text[end] == c) {
        size_t number = std::stoul(std::string(text.substr(i + 1, end - i - 1)));
        if (number < store.size()) {
          out += store[number];
          i = end + 1;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

int32_t CodePageOfCharset(int32_t charset) {
  switch (charset) {
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 238:
      return 1250;
    default:
      return 1252;
  }
}

// The bytes of one character in a Windows code page; nothing when the page lacks it.
std::optional<std::string> EncodeInCodePage(int32_t codePage, const char16_t* units,
                                            int32_t count) {
  static std::mutex lock;
  static std::map<int32_t, std::unique_ptr<UConverter, ConverterCloser>> converters;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = converters[codePage];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(fmt::format("windows-{}", codePage).c_str(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    slot.reset(c);
  }
  char buffer[8];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(slot.get());
  int32_t n = ucnv_fromUChars(slot.get(), buffer, sizeof buffer,
                              reinterpret_cast<const UChar*>(units), count, &status);
  if (U_FAILURE(status) || n <= 0) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  for (unsigned char b : bytes) out += fmt::format("\\'{:02x}", b);
}

// Characters beyond ASCII as RTF escapes: the Unicode value for readers that know it, followed
// by the character's bytes in the font's code page for those that do not ("?" when the page
// cannot hold it).
std::string EscapeBeyondAscii(std::string_view text, int32_t charset) {
  std::string out;
  out.reserve(text.size() + 16);
  int32_t codePage = CodePageOfCharset(charset);
  size_t pos = 0;
  while (pos < text.size()) {
    unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    char32_t c = vb::utf8::Next(text, pos);
    char16_t units[2];
    int32_t count = 1;
    if (c >= 0x10000) {
      units[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = static_cast<char16_t>(c);
    }
    std::optional<std::string> bytes;
    if (count == 1 && !(c >= 0xD800 && c < 0xE000)) bytes = EncodeInCodePage(codePage, units, 1);
    for (int32_t i = 0; i < count; ++i) {
      int32_t value = units[i];
      if (value > 32767) value -= 65536;
      if (bytes && bytes->size() == 1) {
        out += fmt::format("\\u{}", value);
        AppendHexBytes(out, *bytes);
      } else if (bytes) {
        out += fmt::format("\\uc{}\\u{}", bytes->size(), value);
        AppendHexBytes(out, *bytes);
        out += "\\uc1 ";
      } else {
        out += fmt::format("\\u{}?", value);
      }
    }
  }
  return out;
}

}  // namespace

void InitKeywordList() {
  // clang-format off
  gKeywords = {
      // 1-20
      "Abs(", "Array(", "Asc(", "Atn(", "CallByName(", "CBool(", "CByte(", "CCur(", "CDate(",
      "CDbl(", "CDec(", "Choose(", "Chr(", "Chr$(", "CInt(", "CLng(", "Command(", "Cos(",
      "CreateObject(", "CSng(",
      // 21-40
      "Cstr(", "CurDir(", "CVar(", "CVErr(", "Date(", "DateAdd(", "DateDiff(", "DatePart(",
      "DateSerial(", "DateValue(", "Day(", "DDB(", " Dir(", "DoEvents", "Environ(", "EOF(",
      "Error(", "Exp(", "FileAttr(", "FileDateTime(",
      // 41-60
      "FileLen(", "Filter(", "Fix(", "Format(", "FormatCurrency(", "FormatDateTime(",
      "FormatNumber(", "FormatPercent(", "FreeFile(", "FV(", "GetAllSettings(", "GetAttr(",
      "GetAutoServerSettings(", "GetObject(", "GetSetting(", "Hex(", "Hour(", "IIf(",
      "IMEStatus", "Input(",
      // 61-80
      "InputBox(", "InStr(", "InStrRev(", "Int(", "IPmt(", "IRR(", "IsArray(", "IsDate(",
      "IsEmpty(", "IsError(", "IsMissing(", "IsNull(", "IsNumeric(", "IsObject(", "Join(",
      "LBound(", "Lcase$(", "Left(", "Len(", "LoadPicture(",
      // 81-100
      "LoadResData(", "LoadResPicture(", "LoadResString(", "Loc(", "LOF(", "Log(", "LTrim(",
      "Mid(", "Minute(", "MIRR(", "Month(", "MonthName(", "MsgBox(", "Now", "NPer(", "NPV(",
      "Oct(", "Partition(", "Pmt(", "PPmt(",
      // 101-120
      "PV(", "QBColor(", "Rate(", "Replace(", "RGB(", "Right$(", "Rnd", "Round(", "RTrim(",
      "Second(", "Seek(", "Sgn(", "Shell(", "Sin(", "SLN(", "Space(", "Spc(", "Split(", "Sqr(",
      "Str(",
      // 121-140
      "StrComp(", "StrConv(", "String(", "StrReverse(", "Switch(", "SYD(", "Tab(", "Tan(",
      " Time ", " Timer ", "TimeSerial(", "TimeValue(", "Trim(", "TypeName(", "UBound(",
      "UCase(", "Val(", "VarType(", "Weekday(", "WeekdayName(",
      // 141-160
      "Year(", "^", "Access ", "AppActivate ", "As ", "Beep", "Call ", " Select Case",
      "Case Else", "ChDir ", "ChDrive ", " Close ", "Const ", "Declare ", "DefBool ",
      "DefByte ", "DefCur ", "DefDate ", "DefDbl ", "DefDec ",
      // 161-180
      "DefInt ", "DefLng ", "DefObj ", "DefSng ", "DefStr ", "DefVar ", "DeleteSetting ",
      " Dim ", " Do", " Else", " ElseIf", " End Function", " End If", " End Property",
      " End Select", " End Sub", " End Type", " End With", " End", " Enum ",
      // 181-200
      " Erase ", " Event ", " Exit Do", " Exit For", " Exit Function", " Exit Property",
      " Exit Sub", " FileCopy ", " For ", " For Each", " Friend ", " Function ", " Get ",
      " GoSub ", " On Error GoTo ", " If ", " Implements ", " In ", " Kill ", " Let ",
      // 201-220
      " Line Input ", " Load ", " Lock ", " Loop", " LSet ", " MkDir ", " Name ", " New ",
      " Next", " On Error Resume Next", " GoTo ", " On", " Open ", " Option Base",
      " Option Compare Binary", " Option Compare Database", " Option Compare Text",
      " Option Explicit", " Option Private Module", " Output",
      // 221-240
      " Print", " Private ", " Property Get", " Property Let", " Property Set", " Public ",
      " Put ", " RaiseEvent ", " Randomize", " ReDim ", " Rem ", " Reset", " Resume",
      " Resume Next", " RmDir ", " RSet ", " SavePicture ", " SaveSetting ", " Case ",
      " SendKeys ",
      // 241-260
      " Set ", " SetAttr ", " Static ", " Step ", " Stop", " Sub ", " Then", " To ", " Type ",
      " Unload ", " Unlock ", " Until ", " Wend", " While ", " Width ", " With ",
      " WithEvents ", " Write ", " Alias ", " BF",
      // 261-280
      " Binary ", " Boolean", " ByRef ", " Byte", " ByVal ", " Collection", " Control",
      " Double", " Empty", " False", " Integer", " Is ", " Lib ", " Long", " Left$(",
      " Nothing", " Null", " Option ", " Optional ", " ParamArray ",
      // 281-302
      " Property ", " Single", " True", "\r\nWidth ", " Dir", " CurDir", " FreeFile",
      " MsgBox ", " Right$(", " String", " Variant", " Not ", "Optional ", "ByVal ", "ByRef ",
      " Lcase$$(", " Left$(", " Command$", " CurDir$", " Preserve ", " Mid$(", " Space$(",
  };
  // clang-format on
}

void InitConversionTables() {
  InitKeywordList();
  gTablesBuilt = true;
}

const std::vector<std::string>& KeywordList() {
  if (!gTablesBuilt) InitConversionTables();
  return gKeywords;
}

std::string CharsetFontSuffix(int32_t charset) {
  switch (charset) {
    case 128:
      return "Jap";
    case 129:
      return "Kor";
    case 134:
      return "Sim";
    case 136:
      return "Tra";
    case 161:
      return "Greek";
    case 162:
      return "Tur";
    case 177:
      return "Heb";
    case 178:
      return "Ara";
    case 186:
      return "Baltic";
    case 204:
      return "Cyr";
    case 238:
      return "CE";
    default:
      return "";
  }
}

namespace {

std::string Convert(std::string_view code, int32_t charset) {
  if (!gTablesBuilt) InitConversionTables();

  // A leading blank, so that a keyword at the very start is matched like any other; backslashes
  // and braces escaped, so that the code can never end the document or open a group early.
  std::string work = " ";
  work.reserve(code.size() + code.size() / 8 + 2);
  for (char c : code) {
    if (c == '\\' || c == '{' || c == '}') work += '\\';
    work += c;
  }
  // A continued statement stays one logical line; every other line gets the prefix "k ", whose
  // blank lets a keyword at the start of the line match.
  work = ReplaceAll(work, "_\r\n", kContinuation);
  work = ReplaceAll(work, kCrLf, "\r\nk ");

  std::vector<std::string> comments;
  std::vector<std::string> strings;
  std::string joined;
  joined.reserve(work.size() + 16);
  size_t start = 0;
  while (true) {
    size_t end = work.find(kCrLf, start);
    std::string line = work.substr(start, end == std::string::npos ? end : end - start);
    LiftCommentAndStrings(line, comments, strings);
    joined += line;
    if (end == std::string::npos) break;
    joined += kCrLf;
    start = end + kCrLf.size();
  }
  work = std::move(joined);

  for (const Replacement& r : Replacements()) work = ReplaceAll(work, r.find, r.with);

  work = PutBack(work, comments, strings);
  work = ReplaceAll(work, std::string(80, '-'), "");
  // The prefixes go before the continuation marks turn back into line breaks, so that a
  // continued line that begins with "k " keeps it.
  work = ReplaceAll(work, "\r\nk ", kCrLf);
  work = ReplaceAll(work, kContinuation, "_\r\n");
  work = ReplaceAll(work, kCrLf, "\r\n\\par ");
  work.erase(0, 1);

  std::string suffix = CharsetFontSuffix(charset);
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New";
  if (!suffix.empty()) rtf += " " + suffix;
  rtf += ";}}\r\n";
  rtf +=
      "{\\colortbl ;\\red0\\green187\\blue0;\\red187\\green0\\blue0;\\red0\\green0\\blue187;}\r\n";
  rtf += "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
  rtf += EscapeBeyondAscii(work, charset);
  rtf += "\r\n\\par }";
  return rtf;
}

}  // namespace

std::string MakeRTF(std::string_view code, int32_t charset) {
  std::string rtf;
  TracedProc proc("mCodeConverter", "MakeRTF");
  proc.Run([&] { rtf = Convert(code, charset); });
  return rtf;
}

}  // namespace brevanto::mCodeConverter
