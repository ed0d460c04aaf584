#pragma once
// The rich-text box: text with coloured runs, read and written as plain text and as RTF, with a
// selection, a find function and the properties the previews and editors set.
//
// Positions and lengths count characters (code points) of Text, in which paragraphs are
// separated by CR LF (two characters), as in the control's Text property.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/rtf.h"
#include "platform/vb/variant.h"

namespace forms {

// Options of Find.
inline constexpr int32_t rtfWholeWord = 2;
inline constexpr int32_t rtfMatchCase = 4;
inline constexpr int32_t rtfNoHighlight = 8;

class RichTextBox : public Control {
 public:
  RichTextBox(Control* container, std::string name, int16_t index = -1);

  // The plain text. Setting it replaces the whole content in the default colour (black); lone
  // CR or LF become CR LF. The caret goes to the start.
  std::string Text() const;
  void SetText(const std::string& text);

  // The content as RTF. Setting it loads RTF (text that is not RTF is loaded as plain text);
  // the content keeps the font the RTF names until plain text is set or the box's Font changes.
  std::string TextRTF() const;
  void SetTextRTF(const std::string& rtf);
  // Loads a document as SetTextRTF loads the RTF it was read from, without the RTF: a text and its
  // colours built by the caller are taken as they are.
  void SetDocument(rtf::Document doc);

  // The selection. Error 380 for a negative value; a start beyond the end is taken as the end
  // and a length beyond the end is cut there. Setting SelStart empties the selection.
  int32_t SelStart() const { return mSelStart; }
  void SetSelStart(int32_t start);
  int32_t SelLength() const { return mSelLength; }
  void SetSelLength(int32_t length);
  // Setting replaces the selection (inserts at the caret when it is empty); the new text takes
  // the colour of the selection, and the caret goes after it.
  std::string SelText() const;
  void SetSelText(const std::string& text);
  // The colour of the selection (of the character before the caret when it is empty), Null
  // when the selected characters have different colours. Setting colours the selection; with
  // an empty selection it sets the colour of what is inserted at the caret next.
  vb::Variant SelColor() const;
  void SetSelColor(OLE_COLOR color);

  // Find(text[, start[, end[, options]]]): the position of the first match within start..end,
  // -1 when there is none. Without start and end it searches the selection, or from the caret
  // to the end when nothing is selected; with start alone, from start to the end. Matching
  // ignores case unless rtfMatchCase; rtfWholeWord matches whole words only. The match is
  // selected unless rtfNoHighlight. Error 380 for a negative start.
  int32_t Find(const std::string& text, std::optional<int32_t> start = std::nullopt,
               std::optional<int32_t> end = std::nullopt, int32_t options = 0);

  // Twips from the left edge at which lines wrap.
  Twips RightMargin() const { return mRightMargin; }
  void SetRightMargin(Twips v);
  // A locked box takes no typing; code still changes it.
  bool Locked() const { return mLocked; }
  void SetLocked(bool v) { mLocked = v; }
  bool MultiLine() const { return mMultiLine; }
  void SetMultiLine(bool v) { mMultiLine = v; }
  int16_t ScrollBars() const { return mScrollBars; }
  void SetScrollBars(int16_t v) { mScrollBars = v; }

  // The colour of the character at a position (0-based), for a renderer; error 380 outside.
  OLE_COLOR CharColor(int32_t position) const;
  int32_t TextLength() const { return static_cast<int32_t>(mText.size()); }

  const char* WindowClass() const override { return "RichTextWndClass"; }
  // The person replaces the whole text by typing; ScriptError when the box is locked.
  void UserSet(const std::string& text) override;
  // The person selects a line (from 1) with the mouse, or everything for 0 (Ctrl+A).
  void UserSelect(int32_t row) override;

  // Runs whenever the plain text becomes different, from code as well as from typing; a change
  // of colours alone is no change of the text.
  Event<> Change;

 private:
  void Replace(size_t start, size_t length, std::u32string_view text, OLE_COLOR color);
  void ChangeText(std::u32string text, std::vector<int32_t> colors);
  // The content of a document read from RTF, or from text that is not RTF when `isRtf` is false.
  void LoadDocument(rtf::Document doc, bool isRtf);
  OLE_COLOR ColorAtCaret() const;
  rtf::DocumentFont CurrentFont() const;

  std::u32string mText;
  std::vector<int32_t> mColors;  // one per character of mText
  int32_t mSelStart = 0;
  int32_t mSelLength = 0;
  std::optional<OLE_COLOR> mInsertColor;  // SelColor set on an empty selection

  // The font named by the RTF last loaded, and the box's Font at that moment: once the Font
  // changes, the content is set in it again.
  std::optional<rtf::DocumentFont> mContentFont;
  StdFont mFontWhenLoaded;

  Twips mRightMargin = 0;
  bool mLocked = false;
  bool mMultiLine = true;
  int16_t mScrollBars = 0;
};

}  // namespace forms
