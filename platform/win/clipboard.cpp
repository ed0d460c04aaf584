/*
 * Keeps a single clipboard content in the shared state. The format tag decides whether the text
 * slot or the picture slot is live, and every setter clears both slots first.
 */
#include "platform/win/clipboard.h"

#include "platform/win/state.h"

namespace win {

using detail::S;

void Clipboard::Clear() {
  auto& s = S();
  s.clipboardFormat = 0;
  s.clipboardText.clear();
  s.clipboardPicture = Picture{};
}

void Clipboard::SetText(const std::string& text) {
  Clear();
  S().clipboardFormat = kCFText;
  S().clipboardText = text;
}

std::string Clipboard::GetText() {
  return S().clipboardFormat == kCFText ? S().clipboardText : std::string();
}

bool Clipboard::GetFormat(int format) {
  // Format 0 marks an empty clipboard, so asking for format 0 gives false even then.
  return format != 0 && S().clipboardFormat == format;
}

void Clipboard::SetData(const Picture& picture) {
  Clear();
  // An empty picture leaves the clipboard cleared, so GetFormat(kCFBitmap) afterwards gives false.
  if (picture.IsEmpty()) return;
  S().clipboardFormat = kCFBitmap;
  S().clipboardPicture = picture;
}

Picture Clipboard::GetData() {
  return S().clipboardFormat == kCFBitmap ? S().clipboardPicture : Picture{};
}

}  // namespace win
