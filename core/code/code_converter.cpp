#include "core/code/code_converter.h"

#include <algorithm>
#include <unordered_set>

#include "core/errors/traced.h"
#include "platform/forms/rtf.h"
#include "platform/system/memory.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/codepage.h"
#include "platform/vb/text.h"

namespace brevanto::mCodeConverter {
namespace {

std::vector<std::string> gKeywords;
bool gTablesBuilt = false;

namespace code = vb::code;

// Markers inside the working text. Comments and literals wait in their stores behind a number
// framed by a control character that code text does not hold, so that putting them back never
// touches code that happens to look like a marker. A continued statement stays one line of the
// working text: its physical lines are joined by a mark that is no line break.
constexpr char kCommentMark = '\x01';
constexpr char kStringMark = '\x02';
constexpr std::string_view kLinePrefix = "\r\nk ";
constexpr std::string_view kContinuation = "\x0e\n";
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
    std::string word(code::Trim(entry));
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

// Code text with backslashes doubled and braces escaped, so that it can never end the document
// or open a group early.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
}

// One logical line of code into the working text, with its comment and its string literals
// lifted into the stores behind placeholders, so that no keyword inside them is coloured.
//
// The preview keeps its own rule for an apostrophe inside a literal: inside the line's first
// literal it leaves the line without a comment; inside a later one it starts the comment there.
class LineLifter {
 public:
  LineLifter(std::vector<std::string>& comments, std::vector<std::string>& strings)
      : mComments(comments), mStrings(strings) {}

  void Lift(const std::vector<std::string_view>& parts, std::string& work) {
    FindCommentAndStrings(parts);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) work += kContinuation;
      std::string_view part = parts[i];
      size_t end = i == mCommentPart ? mCommentPos : part.size();
      size_t at = 0;
      for (const Literal& literal : mLiterals) {
        if (literal.part != i || literal.pos >= end) continue;
        AppendEscaped(work, part.substr(at, literal.pos - at));
        std::string stored = "\\cf2 ";
        AppendEscaped(stored, part.substr(literal.pos, literal.size));
        stored += "\\cf0 ";
        mStrings.push_back(std::move(stored));
        AppendPlaceholder(work, kStringMark, mStrings.size() - 1);
        at = literal.pos + literal.size;
      }
      AppendEscaped(work, part.substr(at, end - at));
      if (i == mCommentPart) {
        // The comment runs to the end of the statement, over its continued lines.
        std::string stored = "\\cf1 ";
        AppendEscaped(stored, part.substr(end));
        for (size_t j = i + 1; j < parts.size(); ++j) {
          stored += kContinuation;
          AppendEscaped(stored, parts[j]);
        }
        stored += "\\cf0 ";
        mComments.push_back(std::move(stored));
        AppendPlaceholder(work, kCommentMark, mComments.size() - 1);
        return;
      }
    }
  }

 private:
  struct Literal {
    size_t part;
    size_t pos;
    size_t size;
  };

  void FindCommentAndStrings(const std::vector<std::string_view>& parts) {
    mLiterals.clear();
    mCommentPart = code::npos;
    mCommentPos = 0;
    bool firstLiteral = true;
    bool noComment = false;
    code::Carry carry;
    for (size_t i = 0; i < parts.size(); ++i) {
      code::Scanner scanner(parts[i], carry);
      code::Token t;
      while (scanner.Next(t)) {
        if (t.kind == code::TokenKind::String) {
          size_t apostrophe = t.text.find('\'');
          if (apostrophe != code::npos && !noComment) {
            if (firstLiteral) {
              noComment = true;
            } else {
              mCommentPart = i;
              mCommentPos = t.pos + apostrophe;
              return;
            }
          }
          firstLiteral = false;
          if (!t.open) mLiterals.push_back({i, t.pos, t.text.size()});
        } else if (t.kind == code::TokenKind::Comment && !noComment) {
          mCommentPart = i;
          mCommentPos = t.pos;
          return;
        }
      }
      carry = scanner.CarryOut();
    }
  }

  std::vector<std::string>& mComments;
  std::vector<std::string>& mStrings;
  std::vector<Literal> mLiterals;
  size_t mCommentPart = code::npos;
  size_t mCommentPos = 0;
};

std::string Convert(std::string_view text, int32_t charset) {
  if (!gTablesBuilt) InitConversionTables();

  // A leading blank, and "k " at the start of every other line, so that a keyword at the start
  // of a line is matched like any other.
  std::string work = " ";
  work.reserve(text.size() + text.size() / 8 + 2);
  std::vector<std::string> comments;
  std::vector<std::string> strings;
  LineLifter lifter(comments, strings);
  code::PhysicalLines lines(text);
  std::vector<std::string_view> parts;
  std::string_view line;
  bool first = true;
  while (lines.Next(line)) {
    parts.push_back(line);
    if (lines.HadBreak() && code::IsContinued(line)) continue;
    if (!first) work += kLinePrefix;
    first = false;
    lifter.Lift(parts, work);
    parts.clear();
  }
  if (!parts.empty()) {
    if (!first) work += kLinePrefix;
    lifter.Lift(parts, work);
  }

  for (const Replacement& r : Replacements()) work = ReplaceAll(work, r.find, r.with);

  work = PutBack(work, comments, strings);
  work = ReplaceAll(work, std::string(80, '-'), "");
  // The prefixes go before the continuation marks turn back into line breaks, so that a
  // continued line that begins with "k " keeps it.
  work = ReplaceAll(work, kLinePrefix, kCrLf);
  work = ReplaceAll(work, kContinuation, kCrLf);
  work = ReplaceAll(work, kCrLf, "\r\n\\par ");
  work.erase(0, 1);

  forms::rtf::Head head;
  head.language = 1031;
  head.font.name = "Courier New";
  std::string suffix = CharsetFontSuffix(charset);
  if (!suffix.empty()) head.font.name += " " + suffix;
  // The character set reaches the reader through the font's name alone.
  head.font.charset = 0;
  head.font.size = 10;
  head.colors = {0x00BB00, 0x0000BB, 0xBB0000};  // comments green, literals red, keywords blue
  std::string rtf = forms::rtf::WriteHead(head);
  forms::rtf::AppendUnicode(rtf, work, vb::CodePageOfCharset(charset));
  rtf += "\r\n\\par }";
  return rtf;
}

// The colours of the preview, 0x00BBGGRR.
constexpr int32_t kCommentColor = 0x00BB00;
constexpr int32_t kLiteralColor = 0x0000BB;
constexpr int32_t kKeywordColor = 0xBB0000;

// A hash of the keyword words that looks a token up as it stands, without a string of its own.
struct WordHash {
  using is_transparent = void;
  size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};
using WordSet = std::unordered_set<std::string, WordHash, std::equal_to<>>;

// The words of the keyword list ("Dim", "Chr$", "End" and "Sub" of " End Sub" ...), compared with
// regard to case as the preview's replacements compare them.
const WordSet& KeywordWords() {
  static const WordSet words = [] {
    WordSet out;
    for (const std::string& entry : KeywordList()) {
      size_t at = 0;
      while (at < entry.size()) {
        while (at < entry.size() && (entry[at] == ' ' || entry[at] == '\r' || entry[at] == '\n'))
          ++at;
        size_t end = at;
        while (end < entry.size() && entry[end] != ' ' && entry[end] != '(') ++end;
        if (end > at) out.emplace(entry.substr(at, end - at));
        at = end + 1;
      }
    }
    return out;
  }();
  return words;
}

// The code as the box shows it: its characters one by one, each line break a paragraph (CR LF in
// the default colour), in the colours of the preview.
forms::rtf::Document ExactDocument(std::string_view code, int32_t charset) {
  forms::rtf::Document doc;
  doc.font.name = "Courier New";
  if (std::string suffix = CharsetFontSuffix(charset); !suffix.empty())
    doc.font.name += " " + suffix;
  doc.font.size = 10;
  doc.font.charset = std::max(charset, 0);
  // A byte that is no character of the text is the character of the font's code page for it;
  // the ANSI and default sets take the document's page.
  const vb::CodePage page = charset > 1 ? vb::CodePageOfCharset(charset)
                                        : vb::UsableCodePage(vb::CodePageOfCharset(charset));
  // Every character takes a byte of the code at least: room for that many is taken once, on
  // large pages, as its first writing is most of what showing a large record costs.
  doc.text.reserve(code.size());
  doc.colors.reserve(code.size());
  sys::LayOnLargePages(doc.text.data(), doc.text.capacity() * sizeof(char32_t));
  sys::LayOnLargePages(doc.colors.data(), doc.colors.capacity() * sizeof(int32_t));

  const WordSet& keywords = KeywordWords();
  std::vector<int32_t> byteColors;
  // Bytes that are no character, one after another in one colour, are read in the code page
  // together: two of them may be one character of a double-byte page.
  std::string rawBytes;
  int32_t rawColor = 0;
  auto flushRaw = [&] {
    if (rawBytes.empty()) return;
    for (char32_t c : forms::rtf::ToU32(vb::AnsiToUtf8(rawBytes, page))) {
      doc.text.push_back(c);
      doc.colors.push_back(rawColor);
    }
    rawBytes.clear();
  };
  auto put = [&](char32_t c, int32_t color) {
    flushRaw();
    doc.text.push_back(c);
    doc.colors.push_back(color);
  };
  code::Carry carry;
  for (size_t pos = 0;;) {
    size_t end = code.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = code.size();
    const std::string_view line = code.substr(pos, end - pos);
    byteColors.assign(line.size(), 0);
    code::Scanner scanner(line, carry);
    code::Token token;
    while (scanner.Next(token)) {
      int32_t color = 0;
      if (token.kind == code::TokenKind::Comment) {
        color = kCommentColor;
      } else if (token.kind == code::TokenKind::String) {
        color = kLiteralColor;
      } else if (token.kind == code::TokenKind::Name && keywords.contains(token.text)) {
        color = kKeywordColor;
      }
      if (color != 0)
        std::fill_n(byteColors.begin() + static_cast<std::ptrdiff_t>(token.pos), token.text.size(),
                    color);
    }
    carry = scanner.CarryOut();
    for (size_t at = 0; at < line.size();) {
      const int32_t color = byteColors[at];
      if (static_cast<unsigned char>(line[at]) < 0x80) {
        // A run of ASCII in one colour goes in at once.
        const size_t start = at;
        ++at;
        while (at < line.size() && byteColors[at] == color &&
               static_cast<unsigned char>(line[at]) < 0x80)
          ++at;
        flushRaw();
        doc.text.append(line.begin() + static_cast<std::ptrdiff_t>(start),
                        line.begin() + static_cast<std::ptrdiff_t>(at));
        doc.colors.insert(doc.colors.end(), at - start, color);
        continue;
      }
      const char32_t c = vb::utf8::Next(line, at);
      if (vb::utf8::IsRawByte(c)) {
        if (!rawBytes.empty() && rawColor != color) flushRaw();
        rawBytes.push_back(static_cast<char>(c - vb::utf8::kRawByteBase));
        rawColor = color;
      } else {
        put(c, color);
      }
    }
    flushRaw();
    if (end == code.size()) break;
    put(U'\r', 0);
    put(U'\n', 0);
    pos = end + (code[end] == '\r' && end + 1 < code.size() && code[end + 1] == '\n' ? 2 : 1);
  }
  return doc;
}

}  // namespace

forms::rtf::Document MakeExactDocument(std::string_view code, int32_t charset) {
  forms::rtf::Document doc;
  TracedProc proc("mCodeConverter", "MakeExactDocument");
  proc.Run([&] { doc = ExactDocument(code, charset); });
  return doc;
}

std::string MakeRTF(std::string_view code, int32_t charset) {
  std::string rtf;
  TracedProc proc("mCodeConverter", "MakeRTF");
  proc.Run([&] { rtf = Convert(code, charset); });
  return rtf;
}

}  // namespace brevanto::mCodeConverter
