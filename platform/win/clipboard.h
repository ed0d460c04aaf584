#pragma once
// The clipboard: plain text and pictures, one content at a time as VB's Clipboard object has it.

#include <string>

#include "platform/win/types.h"

namespace win {

inline constexpr int kCFText = 1;    // vbCFText
inline constexpr int kCFBitmap = 2;  // vbCFBitmap

class Clipboard {
 public:
  static void Clear();
  // Replaces the content with the text.
  static void SetText(const std::string& text);
  // The text; empty when the clipboard holds no text.
  static std::string GetText();
  // Whether the clipboard holds data of that format (kCFText or kCFBitmap).
  static bool GetFormat(int format);
  // Replaces the content with the picture.
  static void SetData(const Picture& picture);
  // The picture; an empty one when the clipboard holds none.
  static Picture GetData();
};

}  // namespace win
