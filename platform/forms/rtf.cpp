#include "platform/forms/rtf.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "platform/system/memory.h"
#include "platform/vb/codepage.h"
#include "platform/vb/text.h"

namespace forms::rtf {

namespace {

std::u32string CodePointsOf(std::string_view bytes, int32_t codePage) {
  return ToU32(vb::AnsiToUtf8(bytes, static_cast<vb::CodePage>(codePage)));
}

// A size as the format holds it, in half points: one it cannot hold (the 8.25 points of MS Sans
// Serif, a default) is taken as the nearest it can, as it will be written.
double HeldSize(double points) {
  return static_cast<double>(std::lround(points * 2)) / 2.0;
}

int32_t CharsetPage(int32_t charset) {
  return static_cast<int32_t>(vb::CodePageOfCharset(charset));
}

constexpr char32_t kReplacement = U'\uFFFD';

// The code page a font's name is written in: its character set's, or the document's for the
// ANSI and default sets.
vb::CodePage FontNamePage(int32_t charset, int32_t documentPage) {
  return vb::UsableCodePage(
      static_cast<vb::CodePage>(charset > 1 ? CharsetPage(charset) : documentPage));
}

// A UTF-16 unit as \uN writes it: a signed 16-bit number.
int16_t UnitValue(char16_t unit) {
  return static_cast<int16_t>(unit);
}

// A colour table entry; a component out of its range 0 to 255 stands at the end it passed, as
// the colour it is written back as.
int32_t ToColor(int r, int g, int b) {
  auto component = [](int v) { return std::clamp(v, 0, 255); };
  return (component(b) << 16) | (component(g) << 8) | component(r);
}

struct FontEntry {
  std::string name;
  int32_t charset = -1;  // -1: not given
};

// Destinations whose content is not shown text.
bool IsSkippedDestination(std::string_view word) {
  // clang-format off
  static constexpr std::string_view kSkipped[] = {
      "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr", "headerf",
      "footerl", "footerr", "footerf", "footnote", "fldinst", "object", "themedata",
      "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "listtable",
      "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl", "mmathPr", "listtext",
      "pntext", "pntxta", "pntxtb", "author", "operator", "title", "subject", "keywords",
      "comment", "doccomm", "bkmkstart", "bkmkend", "nonshppict", "objdata", "xe", "tc", "txe",
      "template", "userprops", "private", "company", "pgdsctbl", "protusertbl", "wgrffmtfilter",
  };
  // clang-format on
  for (std::string_view s : kSkipped)
    if (word == s) return true;
  return false;
}

std::optional<char32_t> SymbolWord(std::string_view word) {
  if (word == "tab") return U'\t';
  if (word == "emdash") return U'\u2014';
  if (word == "endash") return U'\u2013';
  if (word == "emspace") return U'\u2003';
  if (word == "enspace") return U'\u2002';
  if (word == "qmspace") return U'\u2005';
  if (word == "bullet") return U'\u2022';
  if (word == "lquote") return U'\u2018';
  if (word == "rquote") return U'\u2019';
  if (word == "ldblquote") return U'\u201C';
  if (word == "rdblquote") return U'\u201D';
  return std::nullopt;
}

enum class Destination { Body, FontTable, ColorTable, Skip };

struct GroupState {
  Destination dest = Destination::Body;
  int32_t color = 0;
  int32_t font = -1;  // index into the font table, -1 for the default font
  int32_t skipAfterUnicode = 1;
  double fontSize = 0;  // points, 0 when not given
};

class Reader {
 public:
  Reader(std::string_view in, const DocumentFont& defaultFont)
      : mIn(in), mDefaultFont(defaultFont) {}

  Document Run() {
    Document doc;
    // Every character takes a byte of the source at least: room for that many is taken once, so
    // that a large document is never copied as it grows (room left unused is never touched).
    // A large document's room lies on large pages: its first writing, eight bytes a character,
    // is most of what reading it costs otherwise.
    doc.text.reserve(mIn.size());
    doc.colors.reserve(mIn.size());
    sys::LayOnLargePages(doc.text.data(), doc.text.capacity() * sizeof(char32_t));
    sys::LayOnLargePages(doc.colors.data(), doc.colors.capacity() * sizeof(int32_t));
    mDoc = &doc;
    mStack.push_back(GroupState{});
    mStack.back().dest = Destination::Skip;  // before the opening brace nothing is text
    size_t pos = 0;
    while (pos < mIn.size()) {
      char c = mIn[pos];
      if (c == '{') {
        FlushBytes();
        mStack.push_back(mStack.back());
        if (mStack.size() == 2) mStack.back().dest = Destination::Body;
        ++pos;
      } else if (c == '}') {
        FlushBytes();
        EndGroup();
        ++pos;
      } else if (c == '\\') {
        pos = ControlWord(pos + 1);
      } else if (c == '\r' || c == '\n' || c == '\0') {
        ++pos;
      } else if (IsPlainText(c) && State().dest == Destination::Body && mPendingSkip == 0 &&
                 !mHighSurrogate) {
        // A run of plain ASCII text, most of a document, goes into it at once, in one colour.
        FlushBytes();
        size_t end = pos + 1;
        while (end < mIn.size() && IsPlainText(mIn[end])) ++end;
        if (!mFirstTextFont) mFirstTextFont = FontState{State().font, State().fontSize};
        // Plain text is ASCII: each byte is its character.
        doc.text.append(mIn.begin() + static_cast<std::ptrdiff_t>(pos),
                        mIn.begin() + static_cast<std::ptrdiff_t>(end));
        doc.colors.insert(doc.colors.end(), end - pos, State().color);
        pos = end;
      } else if (const char32_t ch = vb::utf8::Next(mIn, pos); vb::utf8::IsRawByte(ch)) {
        // An 8-bit byte that is no part of a UTF-8 character is a character of the document's
        // code page, as \'hh writes it.
        Byte(static_cast<char>(ch - vb::utf8::kRawByteBase));
      } else {
        FlushBytes();
        Char(ch);
      }
    }
    FlushBytes();
    Emit(std::nullopt, 0);
    // The last paragraph mark ends the document; it is no text of its own.
    if (mLastParEnd && *mLastParEnd == doc.text.size() && doc.text.size() >= 2) {
      doc.text.resize(doc.text.size() - 2);
      doc.colors.resize(doc.colors.size() - 2);
    }
    doc.font = ChooseFont();
    return doc;
  }

 private:
  GroupState& State() { return mStack.back(); }

  void EndGroup() {
    if (State().dest == Destination::FontTable) FinishFontEntry();
    if (mStack.size() > 2) {
      mStack.pop_back();
    } else if (mStack.size() == 2) {
      // The document's own group ends here. A stray closing brace in the text (an unescaped
      // one) would end it early; the text after it is still read in the document's state, so
      // nothing that follows is lost.
      mStack.back().dest = Destination::Body;
    }
  }

  // Parses a control word or symbol starting after the backslash; returns the next position.
  size_t ControlWord(size_t pos) {
    if (pos >= mIn.size()) return pos;
    char c = mIn[pos];
    if (!IsLetter(c)) {
      // Control symbol.
      switch (c) {
        case '\\':
        case '{':
        case '}':
          FlushBytes();
          Char(static_cast<unsigned char>(c));
          return pos + 1;
        case '\'': {
          if (pos + 2 < mIn.size() && IsHex(mIn[pos + 1]) && IsHex(mIn[pos + 2])) {
            unsigned byte = HexValue(mIn[pos + 1]) * 16 + HexValue(mIn[pos + 2]);
            Byte(static_cast<char>(byte));
            return pos + 3;
          }
          return pos + 1;
        }
        case '~':
          FlushBytes();
          Char(U'\u00A0');
          return pos + 1;
        case '_':
          FlushBytes();
          Char(U'\u2011');
          return pos + 1;
        case '-':
          return pos + 1;  // optional hyphen: not shown
        case '*':
          FlushBytes();
          State().dest = Destination::Skip;
          return pos + 1;
        case '\r':
        case '\n':
          FlushBytes();
          Paragraph();
          return pos + 1;
        default:
          return pos + 1;
      }
    }
    size_t start = pos;
    while (pos < mIn.size() && IsLetter(mIn[pos]) && pos - start < 32) ++pos;
    std::string_view word = mIn.substr(start, pos - start);
    std::optional<int32_t> param;
    bool negative = false;
    if (pos < mIn.size() && mIn[pos] == '-' && pos + 1 < mIn.size() && IsDigit(mIn[pos + 1])) {
      negative = true;
      ++pos;
    }
    if (pos < mIn.size() && IsDigit(mIn[pos])) {
      int64_t value = 0;
      size_t digits = 0;
      while (pos < mIn.size() && IsDigit(mIn[pos])) {
        if (digits < 10) value = value * 10 + (mIn[pos] - '0');
        ++digits;
        ++pos;
      }
      if (negative) value = -value;
      if (value > INT32_MAX) value = INT32_MAX;
      if (value < INT32_MIN) value = INT32_MIN;
      param = static_cast<int32_t>(value);
    }
    if (pos < mIn.size() && mIn[pos] == ' ') ++pos;
    if (word == "bin") {
      // Binary data of the given length follows; it is never text.
      FlushBytes();
      size_t skip = param ? static_cast<size_t>(std::max(0, *param)) : 0;
      return std::min(mIn.size(), pos + skip);
    }
    Word(word, param);
    return pos;
  }

  void Word(std::string_view word, std::optional<int32_t> param) {
    GroupState& st = State();
    if (word != "u") {
      FlushBytes();
      mPendingSkip = 0;
    }
    // The words that run through a document's text, its colours and paragraphs, come first: they
    // are most of the words a document has.
    if (st.dest == Destination::Body) {
      if (word == "cf") {
        const int32_t index = param.value_or(0);
        st.color = (index > 0 && static_cast<size_t>(index) < mColors.size()) ? mColors[index] : 0;
        return;
      }
      if (word == "par") {
        Paragraph();
        return;
      }
    }
    if (word == "fonttbl") {
      st.dest = Destination::FontTable;
      return;
    }
    if (word == "colortbl") {
      st.dest = Destination::ColorTable;
      mColorR = mColorG = mColorB = 0;
      mColorGiven = false;
      return;
    }
    if (IsSkippedDestination(word)) {
      st.dest = Destination::Skip;
      return;
    }
    switch (st.dest) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        if (word == "f" && param) {
          FinishFontEntry();
          mFontNumber = *param;
          mFontName.clear();
          mFontCharset = -1;
        } else if (word == "fcharset" && param) {
          mFontCharset = *param;
        } else if (word == "u" && param) {
          // A character of the name that its code page lacks.
          FlushFontBytes();
          Unit(*param);
          mPendingSkip = st.skipAfterUnicode;
        } else if (word == "uc" && param) {
          st.skipAfterUnicode = std::max(0, *param);
        }
        return;
      case Destination::ColorTable:
        if (word == "red" && param) mColorR = *param, mColorGiven = true;
        if (word == "green" && param) mColorG = *param, mColorGiven = true;
        if (word == "blue" && param) mColorB = *param, mColorGiven = true;
        return;
      case Destination::Body:
        break;
    }
    if (word == "ansicpg" && param) {
      mAnsiCodePage = *param;
    } else if (word == "deff" && param) {
      mDefaultFontNumber = *param;
    } else if (word == "line" || word == "sect" || word == "page") {
      Paragraph();
    } else if (word == "f" && param) {
      st.font = *param;
    } else if (word == "fs" && param) {
      st.fontSize = *param / 2.0;
    } else if (word == "plain") {
      st.color = 0;
      st.font = -1;
      st.fontSize = 0;
    } else if (word == "uc" && param) {
      st.skipAfterUnicode = std::max(0, *param);
    } else if (word == "u" && param) {
      FlushBytes();
      Unit(*param);
      mPendingSkip = st.skipAfterUnicode;
    } else if (auto symbol = SymbolWord(word)) {
      Char(*symbol);
    }
  }

  // \uN: one UTF-16 unit as a signed 16-bit number. A lead surrogate waits for its trail; a
  // surrogate without its partner or a number out of range is no character and stands as
  // U+FFFD, so that only characters reach the text (a lone trail surrogate would otherwise pass
  // for a malformed byte of the text).
  void Unit(int32_t value) {
    if (value < -32768 || value > 65535) {
      Char(kReplacement);
      return;
    }
    const char32_t unit = static_cast<char32_t>(value < 0 ? value + 65536 : value);
    if (vb::utf16::IsLead(unit)) {
      if (mHighSurrogate) {
        mHighSurrogate.reset();
        Char(kReplacement);
      }
      mHighSurrogate = unit;
    } else if (vb::utf16::IsTrail(unit)) {
      if (mHighSurrogate) {
        const char32_t lead = *mHighSurrogate;
        mHighSurrogate.reset();
        Char(vb::utf16::Combine(lead, unit));
      } else {
        Char(kReplacement);
      }
    } else {
      Char(unit);
    }
  }

  void Byte(char b) {
    GroupState& st = State();
    if ((st.dest == Destination::Body || st.dest == Destination::FontTable) && mPendingSkip > 0) {
      --mPendingSkip;
      return;
    }
    if (st.dest == Destination::FontTable) {
      mFontBytes.push_back(b);
      return;
    }
    if (st.dest != Destination::Body) return;
    // A control character is the same in every code page (and no byte of a character of two).
    if (static_cast<unsigned char>(b) < 0x20) {
      FlushBytes();
      Emit(static_cast<char32_t>(b), st.color);
      return;
    }
    if (!mBytes.empty() && mBytesPage != CurrentCodePage()) FlushBytes();
    mBytesPage = CurrentCodePage();
    mBytesColor = st.color;
    mBytes.push_back(b);
  }

  void FlushBytes() {
    if (mBytes.empty()) return;
    std::u32string chars = CodePointsOf(mBytes, mBytesPage);
    mBytes.clear();
    for (char32_t c : chars) Emit(c, mBytesColor);
  }

  void Char(char32_t c) {
    GroupState& st = State();
    switch (st.dest) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        // The fallback after a \uN in a font's name is no part of it.
        if (mPendingSkip > 0) {
          --mPendingSkip;
          return;
        }
        if (mHighSurrogate) {
          mHighSurrogate.reset();
          vb::utf8::Append(mFontName, kReplacement);
        }
        if (c == U';') {
          FinishFontEntry();
        } else {
          FlushFontBytes();
          vb::utf8::Append(mFontName, c);
        }
        return;
      case Destination::ColorTable:
        if (c == U';') {
          mColors.push_back(mColorGiven ? ToColor(mColorR, mColorG, mColorB) : 0);
          mColorR = mColorG = mColorB = 0;
          mColorGiven = false;
        }
        return;
      case Destination::Body:
        break;
    }
    if (mPendingSkip > 0) {
      --mPendingSkip;
      return;
    }
    Emit(c, st.color);
  }

  // Puts a character into the text (none: only what is pending). A lead surrogate that is
  // followed by anything but its trail had no partner.
  void Emit(std::optional<char32_t> c, int32_t color) {
    if (mHighSurrogate) {
      mHighSurrogate.reset();
      Emit(kReplacement, color);
    }
    if (!c) return;
    if (!mFirstTextFont) mFirstTextFont = FontState{State().font, State().fontSize};
    mDoc->text.push_back(*c);
    mDoc->colors.push_back(color);
  }

  void Paragraph() {
    if (State().dest != Destination::Body) return;
    mPendingSkip = 0;
    Emit(U'\r', State().color);
    Emit(U'\n', State().color);
    mLastParEnd = mDoc->text.size();
  }

  // Bytes of a font name given as \'hh are in the font's own code page.
  void FlushFontBytes() {
    if (mFontBytes.empty()) return;
    mFontName += vb::AnsiToUtf8(mFontBytes, FontNamePage(mFontCharset, mAnsiCodePage));
    mFontBytes.clear();
  }

  void FinishFontEntry() {
    FlushFontBytes();
    if (mFontNumber < 0) return;
    std::string name = mFontName;
    while (!name.empty() && (name.back() == ' ' || name.back() == ';')) name.pop_back();
    size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first);
    if (!name.empty() || mFonts.find(mFontNumber) == mFonts.end())
      mFonts[mFontNumber] = FontEntry{name, mFontCharset};
    mFontNumber = -1;
    mFontName.clear();
    mFontCharset = -1;
  }

  int32_t CurrentCodePage() {
    int32_t number = State().font >= 0 ? State().font : mDefaultFontNumber;
    auto it = mFonts.find(number);
    if (it != mFonts.end() && it->second.charset > 0 && it->second.charset != 1)
      return CharsetPage(it->second.charset);
    return mAnsiCodePage;
  }

  DocumentFont ChooseFont() {
    DocumentFont font = mDefaultFont;
    int32_t number = mDefaultFontNumber;
    double size = 0;
    if (mFirstTextFont) {
      if (mFirstTextFont->font >= 0) number = mFirstTextFont->font;
      size = mFirstTextFont->size;
    }
    auto it = mFonts.find(number);
    if (it == mFonts.end() && !mFonts.empty() && mFirstTextFont) it = mFonts.begin();
    if (it != mFonts.end()) {
      if (!it->second.name.empty()) font.name = it->second.name;
      font.charset = it->second.charset >= 0 ? it->second.charset : 0;
    }
    font.size = size > 0 ? size : HeldSize(font.size);
    return font;
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
  static unsigned HexValue(char c) {
    if (IsDigit(c)) return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
  }

  struct FontState {
    int32_t font;
    double size;
  };

  std::string_view mIn;
  DocumentFont mDefaultFont;
  Document* mDoc = nullptr;
  std::vector<GroupState> mStack;

  int32_t mAnsiCodePage = 1252;
  int32_t mDefaultFontNumber = 0;
  std::map<int32_t, FontEntry> mFonts;
  int32_t mFontNumber = -1;
  std::string mFontName;
  std::string mFontBytes;
  int32_t mFontCharset = -1;

  std::vector<int32_t> mColors;  // entry 0 (the empty first entry) is the default colour
  int mColorR = 0, mColorG = 0, mColorB = 0;
  bool mColorGiven = false;

  std::string mBytes;
  int32_t mBytesPage = 1252;
  int32_t mBytesColor = 0;
  int32_t mPendingSkip = 0;
  std::optional<char32_t> mHighSurrogate;
  std::optional<size_t> mLastParEnd;
  std::optional<FontState> mFirstTextFont;
};

void AppendControl(std::string& out, std::string_view word) {
  out += '\\';
  out += word;
}

}  // namespace

bool IsRtf(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text.substr(first, 5) == "{\\rtf";
}

Document Parse(std::string_view rtf, const DocumentFont& defaultFont) {
  if (!IsRtf(rtf)) {
    Document doc;
    doc.font = defaultFont;
    doc.font.size = HeldSize(defaultFont.size);
    // Bytes that are no part of a UTF-8 character are characters of the font's code page, as
    // they are written.
    const int32_t page =
        static_cast<int32_t>(vb::UsableCodePage(vb::CodePageOfCharset(defaultFont.charset)));
    std::string bytes;
    for (size_t pos = 0; pos < rtf.size();) {
      const char32_t c = vb::utf8::Next(rtf, pos);
      if (vb::utf8::IsRawByte(c)) {
        bytes += static_cast<char>(c - vb::utf8::kRawByteBase);
        continue;
      }
      if (!bytes.empty()) doc.text += CodePointsOf(std::exchange(bytes, {}), page);
      doc.text.push_back(c);
    }
    if (!bytes.empty()) doc.text += CodePointsOf(bytes, page);
    doc.colors.assign(doc.text.size(), 0);
    return doc;
  }
  return Reader(rtf, defaultFont).Run();
}

std::string WriteHead(const Head& head) {
  std::string out;
  out += fmt::format("{{\\rtf1\\ansi\\ansicpg{}\\deff0\\deflang{}", head.codePage, head.language);
  // The font's name in the code page its reader takes it in: \'hh for the characters of that
  // page, \uN for the others.
  const vb::CodePage namePage = FontNamePage(head.font.charset, head.codePage);
  const std::string& name = head.font.name;
  std::string fontName;
  for (size_t pos = 0; pos < name.size();) {
    const char c = name[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (c == '\\' || c == '{' || c == '}') fontName += '\\';
      // A semicolon would end the name.
      if (c == ';')
        fontName += "\\'3b";
      else
        fontName += c;
      ++pos;
      continue;
    }
    const char32_t ch = vb::utf8::Next(name, pos);
    std::optional<std::string> bytes;
    if (vb::utf8::IsRawByte(ch))
      bytes = std::string(1, static_cast<char>(ch - vb::utf8::kRawByteBase));
    else if (ch < 0x10000)
      bytes = vb::CharToAnsi(ch, namePage);
    if (bytes) {
      for (char b : *bytes) fontName += fmt::format("\\'{:02x}", static_cast<unsigned char>(b));
    } else {
      std::u16string units;
      vb::utf16::Append(units, ch);
      for (char16_t unit : units) fontName += fmt::format("\\u{}?", UnitValue(unit));
    }
  }
  out +=
      fmt::format("{{\\fonttbl{{\\f0\\fnil\\fcharset{} {};}}}}\r\n", head.font.charset, fontName);
  if (!head.colors.empty()) {
    out += "{\\colortbl ;";
    for (int32_t c : head.colors)
      out += fmt::format("\\red{}\\green{}\\blue{};", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    out += "}\r\n";
  }
  out += fmt::format("\\viewkind4\\uc1\\pard\\f0\\fs{} ",
                     static_cast<int>(std::lround(head.font.size * 2)));
  return out;
}

void AppendUnicode(std::string& out, std::string_view utf8, vb::CodePage codePage) {
  size_t pos = 0;
  while (pos < utf8.size()) {
    unsigned char byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    char32_t c = vb::utf8::Next(utf8, pos);
    // Only a character of the Basic Multilingual Plane can have bytes in a Windows code page.
    std::optional<std::string> bytes;
    if (c < 0x10000) bytes = vb::CharToAnsi(c, codePage);
    std::u16string units;
    vb::utf16::Append(units, c);
    for (char16_t unit : units) {
      if (!bytes) {
        out += fmt::format("\\u{}?", UnitValue(unit));
        continue;
      }
      if (bytes->size() > 1) out += fmt::format("\\uc{}", bytes->size());
      out += fmt::format("\\u{}", UnitValue(unit));
      for (char b : *bytes) out += fmt::format("\\'{:02x}", static_cast<unsigned char>(b));
      if (bytes->size() > 1) out += "\\uc1 ";
    }
  }
}

std::string Write(const Document& doc) {
  const vb::CodePage page = vb::UsableCodePage(vb::CodePageOfCharset(doc.font.charset));

  std::vector<int32_t> table;  // colour table entries after the default one
  std::unordered_map<int32_t, size_t> index;
  for (int32_t c : doc.colors) {
    if (c == 0 || index.count(c)) continue;
    table.push_back(c);
    index[c] = table.size();
  }

  std::string out = WriteHead({static_cast<int32_t>(page), 1033, doc.font, table});
  // Every character takes a byte at least, and a change of colour a few more.
  out.reserve(doc.text.size() * 2 + 256);

  int32_t current = 0;
  auto colorAt = [&](size_t i) { return i < doc.colors.size() ? doc.colors[i] : 0; };
  for (size_t i = 0; i < doc.text.size(); ++i) {
    char32_t c = doc.text[i];
    int32_t color = colorAt(i);
    // A paragraph is CR LF in one colour; a CR or LF alone is a character of the text.
    const bool paragraph = c == U'\r' && i + 1 < doc.text.size() && doc.text[i + 1] == U'\n' &&
                           colorAt(i + 1) == color;
    if (paragraph) ++i;
    if (color != current) {
      out += fmt::format("\\cf{} ", color == 0 ? 0 : index[color]);
      current = color;
    }
    if (paragraph) {
      out += "\\par\r\n";
    } else if (c == U'\\' || c == U'{' || c == U'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == U'\t') {
      AppendControl(out, "tab ");
    } else if (c >= 0x20 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += fmt::format("\\'{:02x}", static_cast<unsigned>(c));
    } else if (vb::utf8::IsRawByte(c)) {
      out += fmt::format("\\'{:02x}", static_cast<unsigned>(c - vb::utf8::kRawByteBase));
    } else if (auto bytes = vb::CharToAnsi(c, page)) {
      for (char b : *bytes) out += fmt::format("\\'{:02x}", static_cast<unsigned char>(b));
    } else {
      std::u16string units;
      vb::utf16::Append(units, c);
      for (char16_t unit : units) out += fmt::format("\\u{}?", UnitValue(unit));
    }
  }
  out += "\\par\r\n}\r\n";
  return out;
}

}  // namespace forms::rtf
