#pragma once
// Procedure texts, schemes and a project's readers of Erl for the engine tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "errorschemes/removal_engine.h"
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

// Whether the code of the lines holds an On Error statement, in the checks' own reading: outside
// strings and comments, a comment continued with " _" going on over the next line.
inline bool HoldsOnErrorStatement(const std::vector<std::string>& lines) {
  bool commentGoesOn = false;
  for (const std::string& line : lines) {
    const bool goesOn = line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0;
    if (commentGoesOn) {
      commentGoesOn = goesOn;
      continue;
    }
    std::string code;
    bool inString = false;
    for (const char c : line) {
      if (c == '"') inString = !inString;
      if (!inString && c == '\'') {
        commentGoesOn = goesOn;
        break;
      }
      code += inString ? ' ' : c;
    }
    if (code.find("On Error") != std::string::npos) return true;
  }
  return false;
}

// The project's LogError, in module mLog, reads Erl without an On Error of its own.
class LogErrorReadsErl : public ErlReaders {
 public:
  bool Any() const override { return true; }
  std::string_view Reached(std::string_view qualifier, std::string_view name,
                           NameUse use) const override {
    const bool ours = qualifier.empty() || qualifier == "mLog";
    return ours && name == "LogError" && use == NameUse::kRead ? "mLog.LogError" : "";
  }
};

}  // namespace brevanto::errorschemes::testing
