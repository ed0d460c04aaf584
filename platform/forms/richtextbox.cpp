/*
 * Keeps the box's content as a string of code points, with a parallel vector holding one colour
 * per character, plus a selection and an optional colour for the next insertion. SetText,
 * SetTextRTF and SetDocument all end in ChangeText, which resets the selection and raises Change
 * only when the text differs; edits through the selection go through Replace. Paragraph breaks are
 * always stored as CR LF, and the code keeps a mark's CR and LF together in edits and in
 * colouring. The font named by loaded RTF is kept for TextRTF only while the box's Font equals the
 * one seen at load time.
 */
#include "platform/forms/richtextbox.h"

#include <unicode/uchar.h>

#include <algorithm>

#include <fmt/format.h>

#include "platform/forms/form.h"
#include "platform/vb/error.h"

namespace forms {

namespace {

// The error number raised for a negative or out-of-range property value.
constexpr int32_t kInvalidPropertyValue = 380;

// Paragraphs are CR LF in the box, whatever the caller used.
std::u32string NormalizeBreaks(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == U'\r') {
      out += U"\r\n";
      // A CR followed by LF is copied once, not twice. For example, "a\rb\nc\r\nd" becomes
      // "a\r\nb\r\nc\r\nd".
      if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    } else if (c == U'\n') {
      out += U"\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Folds one code point at a time, so a folded string keeps its length and Find can compare
// position by position.
char32_t Fold(char32_t c) {
  return static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

// A word character is an underscore or anything ICU counts as a letter or digit.
bool IsWordChar(char32_t c) {
  return c == U'_' || u_isalnum(static_cast<UChar32>(c));
}

}  // namespace

RichTextBox::RichTextBox(Control* container, std::string name, int16_t index)
    : Control(container, std::move(name), "RichTextBox", index) {}

std::string RichTextBox::Text() const {
  return rtf::ToUtf8(mText);
}

void RichTextBox::SetText(const std::string& text) {
  std::u32string chars = NormalizeBreaks(rtf::ToU32(text));
  std::vector<int32_t> colors(chars.size(), vbBlack);
  // Plain text drops any RTF font, so TextRTF goes back to writing the box's own Font.
  mContentFont.reset();
  ChangeText(std::move(chars), std::move(colors));
}

rtf::DocumentFont RichTextBox::CurrentFont() const {
  // The RTF's font is used only while the box's Font is unchanged since the load; any change
  // afterwards makes TextRTF write the Font again.
  if (mContentFont && Font() == mFontWhenLoaded) return *mContentFont;
  return rtf::DocumentFont{Font().Name(), Font().Size(), Font().Charset()};
}

std::string RichTextBox::TextRTF() const {
  rtf::Document doc;
  doc.text = mText;
  doc.colors = mColors;
  doc.font = CurrentFont();
  return rtf::Write(doc);
}

void RichTextBox::SetTextRTF(const std::string& text) {
  // The box's Font is passed to the parser as the fallback for RTF that names no font.
  rtf::DocumentFont fallback{Font().Name(), Font().Size(), Font().Charset()};
  LoadDocument(rtf::Parse(text, fallback), rtf::IsRtf(text));
}

void RichTextBox::SetDocument(rtf::Document doc) {
  LoadDocument(std::move(doc), true);
}

void RichTextBox::LoadDocument(rtf::Document doc, bool isRtf) {
  // Text given in place of RTF is plain text with its own line breaks: a lone CR or LF becomes a
  // paragraph's CR LF.
  auto lone = [&](size_t i) {
    const char32_t c = doc.text[i];
    return (c == U'\r' && (i + 1 >= doc.text.size() || doc.text[i + 1] != U'\n')) ||
           (c == U'\n' && (i == 0 || doc.text[i - 1] != U'\r'));
  };
  // Scans for the first lone break so that a document without one is moved in as it is, with no
  // copy.
  size_t firstLone = 0;
  while (firstLone < doc.text.size() && !lone(firstLone)) ++firstLone;
  std::u32string chars;
  std::vector<int32_t> colors;
  if (firstLone == doc.text.size()) {
    chars = std::move(doc.text);
    colors = std::move(doc.colors);
  } else {
    chars.reserve(doc.text.size() + 16);
    colors.reserve(doc.text.size() + 16);
    for (size_t i = 0; i < doc.text.size(); ++i) {
      // In this branch doc.colors is indexed by text position, so it must hold one colour per
      // character of doc.text.
      const int32_t color = doc.colors[i];
      // No position before firstLone can be lone, so the lambda is only called from there on.
      if (i >= firstLone && lone(i)) {
        chars += U"\r\n";
        // Both characters of the new CR LF take the colour of the break they replace.
        colors.insert(colors.end(), {color, color});
      } else {
        chars.push_back(doc.text[i]);
        colors.push_back(color);
      }
    }
  }
  if (isRtf) {
    mContentFont = doc.font;
    // Remembers the Font as it is now, so CurrentFont can tell later whether it has changed.
    mFontWhenLoaded = Font();
  } else {
    mContentFont.reset();
  }
  ChangeText(std::move(chars), std::move(colors));
}

void RichTextBox::ChangeText(std::u32string text, std::vector<int32_t> colors) {
  // The comparison covers the text only, so loading the same text with different colours raises no
  // Change.
  bool changed = text != mText;
  mText = std::move(text);
  mColors = std::move(colors);
  mSelStart = 0;
  mSelLength = 0;
  mInsertColor.reset();
  if (changed) Change();
}

void RichTextBox::SetSelStart(int32_t start) {
  if (start < 0) vb::Raise(kInvalidPropertyValue);
  // A start past the end is clamped to TextLength, which keeps SetSelLength's limit from going
  // negative.
  mSelStart = std::min(start, TextLength());
  mSelLength = 0;
  mInsertColor.reset();
}

void RichTextBox::SetSelLength(int32_t length) {
  if (length < 0) vb::Raise(kInvalidPropertyValue);
  // Limits the selection to the characters after the caret. For example, with 10 characters and
  // start 7, a length of 1000 becomes 3.
  mSelLength = std::min(length, TextLength() - mSelStart);
  mInsertColor.reset();
}

std::string RichTextBox::SelText() const {
  return rtf::ToUtf8(std::u32string_view(mText).substr(static_cast<size_t>(mSelStart),
                                                       static_cast<size_t>(mSelLength)));
}

// Takes the first available of: the pending insertion colour, the first selected character, the
// character before the caret, the first character, and black for an empty box.
OLE_COLOR RichTextBox::ColorAtCaret() const {
  if (mInsertColor) return *mInsertColor;
  if (mSelLength > 0) return mColors[static_cast<size_t>(mSelStart)];
  if (mSelStart > 0) return mColors[static_cast<size_t>(mSelStart - 1)];
  if (!mColors.empty()) return mColors.front();
  return vbBlack;
}

void RichTextBox::SetSelText(const std::string& text) {
  std::u32string chars = NormalizeBreaks(rtf::ToU32(text));
  OLE_COLOR color = ColorAtCaret();
  size_t start = static_cast<size_t>(mSelStart);
  Replace(start, static_cast<size_t>(mSelLength), chars, color);
  // The caret goes after the inserted text. This is done again here because Replace moves it only
  // when the text changed.
  mSelStart = static_cast<int32_t>(start + chars.size());
  mSelLength = 0;
  mInsertColor.reset();
}

void RichTextBox::Replace(size_t start, size_t length, std::u32string_view text, OLE_COLOR color) {
  // The caret never stands inside a paragraph mark, so neither does a change.
  auto inMark = [this](size_t p) {
    return p > 0 && p < mText.size() && mText[p] == U'\n' && mText[p - 1] == U'\r';
  };
  // A start between CR and LF moves past the LF, and the length shrinks by one so the end stays
  // put. For example, in "ab\r\ncd" start 3 with length 2 becomes start 4 with length 1.
  if (inMark(start)) {
    ++start;
    length = length > 0 ? length - 1 : 0;
  }
  // An end between CR and LF takes the LF into the replaced part as well.
  if (inMark(start + length)) ++length;
  std::u32string_view old = std::u32string_view(mText).substr(start, length);
  bool changed = old != text;
  mText.replace(start, length, text);
  mColors.erase(mColors.begin() + static_cast<ptrdiff_t>(start),
                mColors.begin() + static_cast<ptrdiff_t>(start + length));
  // Every inserted character gets the one colour passed in.
  mColors.insert(mColors.begin() + static_cast<ptrdiff_t>(start), text.size(), color);
  if (changed) {
    // The caret is put after the new text before Change runs, as the control does.
    mSelStart = static_cast<int32_t>(start + text.size());
    mSelLength = 0;
    mInsertColor.reset();
    Change();
  }
}

vb::Variant RichTextBox::SelColor() const {
  // With an empty selection the answer is the caret colour, so it follows a pending SetSelColor.
  if (mSelLength == 0) return vb::Variant(static_cast<int32_t>(ColorAtCaret()));
  size_t start = static_cast<size_t>(mSelStart);
  int32_t first = mColors[start];
  for (size_t i = start; i < start + static_cast<size_t>(mSelLength); ++i)
    if (mColors[i] != first) return vb::Variant(vb::Null);
  return vb::Variant(first);
}

void RichTextBox::SetSelColor(OLE_COLOR color) {
  if (mSelLength == 0) {
    mInsertColor = color;
    return;
  }
  size_t start = static_cast<size_t>(mSelStart);
  size_t end = start + static_cast<size_t>(mSelLength);
  // A paragraph mark is one mark: its CR and LF always share a colour.
  if (start > 0 && mText[start] == U'\n' && mText[start - 1] == U'\r') --start;
  // Widens the end over the LF when the selection ends between CR and LF. For example, selecting
  // "a" and the CR in "a\r\nb" colours the LF too.
  if (end < mText.size() && mText[end] == U'\n' && mText[end - 1] == U'\r') ++end;
  std::fill(mColors.begin() + static_cast<ptrdiff_t>(start),
            mColors.begin() + static_cast<ptrdiff_t>(end), color);
}

int32_t RichTextBox::Find(const std::string& text, std::optional<int32_t> start,
                          std::optional<int32_t> end, int32_t options) {
  if (start && *start < 0) vb::Raise(kInvalidPropertyValue);
  const int32_t length = TextLength();
  int32_t from;
  int32_t to;
  // With neither bound given, the search covers the selection, or the text from the caret to the
  // end when nothing is selected.
  if (!start && !end) {
    from = mSelStart;
    to = mSelLength > 0 ? mSelStart + mSelLength : length;
  } else {
    from = start.value_or(mSelStart);
    // An absent or negative end means the end of the text; an end beyond the text is clamped to
    // it.
    to = (end && *end >= 0) ? std::min(*end, length) : length;
  }
  std::u32string find = rtf::ToU32(text);
  // Returns -1 for an empty search text, a start past the end, or a range shorter than the search
  // text.
  if (find.empty() || from > length || to - from < static_cast<int32_t>(find.size())) return -1;

  const bool matchCase = (options & rtfMatchCase) != 0;
  const bool wholeWord = (options & rtfWholeWord) != 0;
  if (!matchCase)
    for (char32_t& c : find) c = Fold(c);
  const size_t n = find.size();
  // A match must end at or before `to`. For example, "Long" at 17 ends at 21, so an end of 20
  // rejects it.
  for (size_t p = static_cast<size_t>(from); p + n <= static_cast<size_t>(to); ++p) {
    bool match = true;
    for (size_t k = 0; k < n && match; ++k) {
      char32_t c = mText[p + k];
      match = (matchCase ? c : Fold(c)) == find[k];
    }
    if (!match) continue;
    // For a whole-word match, the characters just before and just after the match must not be word
    // characters.
    if (wholeWord &&
        ((p > 0 && IsWordChar(mText[p - 1])) || (p + n < mText.size() && IsWordChar(mText[p + n]))))
      continue;
    // A match becomes the selection and clears the pending insertion colour, unless rtfNoHighlight
    // is set.
    if ((options & rtfNoHighlight) == 0) {
      mSelStart = static_cast<int32_t>(p);
      mSelLength = static_cast<int32_t>(n);
      mInsertColor.reset();
    }
    return static_cast<int32_t>(p);
  }
  return -1;
}

void RichTextBox::SetRightMargin(Twips v) {
  if (v < 0) vb::Raise(kInvalidPropertyValue);
  mRightMargin = v;
}

OLE_COLOR RichTextBox::CharColor(int32_t position) const {
  // Only positions 0 to TextLength() - 1 are valid, so an empty box accepts no position.
  if (position < 0 || position >= TextLength()) vb::Raise(kInvalidPropertyValue);
  return mColors[static_cast<size_t>(position)];
}

void RichTextBox::UserSet(const std::string& text) {
  if (mLocked)
    throw ScriptError(fmt::format("RichTextBox {} is locked: its text cannot be typed", Name()));
  // Typing over the whole content: the new text takes the colour of what it replaces.
  mSelStart = 0;
  // Selecting everything first makes the typed text replace all the content, and it takes the
  // first character's colour.
  mSelLength = TextLength();
  mInsertColor.reset();
  SetSelText(text);
}

void RichTextBox::UserSelect(int32_t row) {
  // Row 0 selects everything.
  if (row == 0) {
    mSelStart = 0;
    mSelLength = TextLength();
    return;
  }
  // Lines end at CR LF, a lone CR or a lone LF.
  size_t at = 0;
  // Each pass skips one line and its break; there must be row - 1 breaks, or ScriptError is
  // thrown.
  for (int32_t line = 1; line < row; ++line) {
    while (at < mText.size() && mText[at] != U'\r' && mText[at] != U'\n') ++at;
    if (at == mText.size())
      throw ScriptError(fmt::format("RichTextBox {} has no line {}", Name(), row));
    // A CR followed by LF counts as a single break.
    if (mText[at] == U'\r' && at + 1 < mText.size() && mText[at + 1] == U'\n') ++at;
    ++at;
  }
  // The selection runs from the start of the line up to its break, without the break. For example,
  // row 2 of "Sub A()\r\n    x = 1" selects from 9, length 9.
  size_t end = at;
  while (end < mText.size() && mText[end] != U'\r' && mText[end] != U'\n') ++end;
  mSelStart = static_cast<int32_t>(at);
  mSelLength = static_cast<int32_t>(end - at);
}

}  // namespace forms
