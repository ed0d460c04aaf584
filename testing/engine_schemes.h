#pragma once
// Procedure texts and schemes for the engine tests.

#include <initializer_list>
#include <string>
#include <string_view>

#include "errorschemes/scheme_records.h"

namespace brevanto::errorschemes::testing {

// Lines joined with CR LF, as a code module gives a procedure's text.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  bool first = true;
  for (std::string_view line : lines) {
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return text;
}

// A scheme with plain-text templates (a template that is not RTF reads as its own text).
inline mInsertErrorHandlerCode::ErrorHandlerScheme Scheme(
    bool insertLine, int32_t base, int32_t step, std::string header = "' enter {MemberName}",
    std::string footer = "Exit Sub", bool changeError = false, std::string label = "") {
  mInsertErrorHandlerCode::ErrorHandlerScheme s;
  s.NameError = "Std";
  s.Header = std::move(header);
  s.Footer = std::move(footer);
  s.InsertLine = insertLine;
  s.BaseNumber = base;
  s.Step = step;
  s.ChangeError = changeError;
  s.LabelNameError = std::move(label);
  return s;
}

}  // namespace brevanto::errorschemes::testing
