// Insertion and removal checked on generated procedures: a second insertion changes nothing,
// removal after insertion gives what removal alone gives, numbers never repeat or fall below 0,
// and no statement is lost.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "errorschemes/code_lines.h"
#include "errorschemes/engine_test_support.h"
#include "errorschemes/insertion_engine.h"

namespace brevanto::errorschemes {
namespace {

using Record = mInsertErrorHandlerCode::ErrorHandlerScheme;

// The line that the generated jumps go to; a procedure has it at most once.
bool gHasTarget = false;

void Body(std::vector<std::string>& lines, const std::string& indent, int depth) {
  const int count = *rc::gen::inRange(0, depth == 0 ? 8 : 4);
  for (int i = 0; i < count; ++i) {
    const int kind = *rc::gen::inRange(0, depth < 2 ? 24 : 20);
    switch (kind) {
      case 0:
        lines.push_back(indent + "Dim x As Long");
        break;
      case 1:
        lines.push_back(indent + "x = x + 1");
        break;
      case 2:
        lines.push_back(indent + "Call Bar(x)");
        break;
      case 3:
        lines.push_back(indent + "' a comment");
        break;
      case 4:
        lines.push_back("' a comment at column 1");
        break;
      case 5:
        lines.push_back(indent + "'Note: written like a label");
        break;
      case 6:
        lines.push_back(indent + "Rem a remark");
        break;
      case 7:
        lines.push_back(indent + "MsgBox \"a: b\"");
        break;
      case 8:
        lines.push_back(indent + "x = 1: y = 2");
        break;
      case 9:
        lines.push_back("Retry:");
        break;
      case 10:
        lines.push_back(indent + "x = 1 + _");
        lines.push_back(indent + "    2");
        break;
      case 11:
        lines.push_back("");
        break;
      case 12:
        lines.push_back(indent + "On Error GoTo 0");
        break;
      case 13:
        lines.push_back(indent + "On Error Resume Next");
        break;
      case 14:
        lines.push_back("#If DEBUG Then");
        lines.push_back(indent + "Debug.Print x");
        lines.push_back("#End If");
        break;
      case 15:
        lines.push_back("\tx = 2");
        break;
      case 16:
        lines.push_back(indent + "GoTo 7");
        break;
      case 17:
        if (!gHasTarget) lines.push_back("7 x = 3");
        gHasTarget = true;
        break;
      case 18:
        lines.push_back(indent + "  ' a comment set deeper");
        break;
      case 19:
        lines.push_back(indent + "s = \"a\" & _");
        lines.push_back("\"b\"");
        break;
      case 20:
      case 21:
        lines.push_back(indent + "If x Then");
        Body(lines, indent + "    ", depth + 1);
        if (*rc::gen::arbitrary<bool>()) {
          lines.push_back(indent + "Else");
          Body(lines, indent + "    ", depth + 1);
        }
        lines.push_back(indent + "End If");
        break;
      default:
        lines.push_back(indent + "Select Case x");
        lines.push_back(indent + "Case 1");
        Body(lines, indent + "    ", depth + 1);
        lines.push_back(indent + "Case Else");
        Body(lines, indent + "    ", depth + 1);
        lines.push_back(indent + "End Select");
        break;
    }
  }
}

std::string Procedure() {
  std::vector<std::string> lines;
  gHasTarget = false;
  switch (*rc::gen::inRange(0, 3)) {
    case 0:
      lines.push_back("Sub Foo()");
      break;
    case 1:
      lines.push_back("Private Function Foo(ByVal a As Long) As Long");
      break;
    default:
      lines.push_back("Public Property Let Foo( _");
      lines.push_back("    ByVal a As Long)");
      break;
  }
  Body(lines, std::string(static_cast<size_t>(*rc::gen::element(0, 2, 4)), ' '), 0);
  lines.push_back(lines[0].find("Function") != std::string::npos   ? "End Function"
                  : lines[0].find("Property") != std::string::npos ? "End Property"
                                                                   : "End Sub");
  if (*rc::gen::inRange(0, 4) == 0) lines.push_back("' after the procedure");
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

Record AnyScheme() {
  Record s;
  s.NameError = "Generated";
  s.InsertLine = *rc::gen::arbitrary<bool>();
  s.BaseNumber = *rc::gen::element(0, 1, 5, 10, 90, 100, 995, -5);
  s.Step = *rc::gen::element(-10, -1, 0, 1, 5, 10, 100);
  s.Header = *rc::gen::element<std::string>("", "' {MemberType} {MemberName}", "' h\r\n' h2");
  s.Footer = *rc::gen::element<std::string>("", "Exit Sub\r\nFoo_Err:\r\nResume Next", "' f");
  s.ChangeError = *rc::gen::arbitrary<bool>();
  s.LabelNameError = *rc::gen::element<std::string>("", "Foo_Err", "{MemberName}_Err");
  return s;
}

size_t NonBlankLines(const std::string& text) {
  size_t n = 0;
  for (std::string_view line : vbcode::SplitLines(text)) n += vbcode::IsBlankLine(line) ? 0 : 1;
  return n;
}

RC_GTEST_PROP(EngineProperties, InsertionIsIdempotentAndReversible, ()) {
  const std::string text = Procedure();
  const Record scheme = AnyScheme();
  const SchemeKeys keys{"Project1", "Module1", "Foo"};
  RC_TAG(scheme.InsertLine ? "numbered" : "plain");

  RemovedLines alone = RemoveScheme(text, "");
  RC_ASSERT(alone.status == EngineStatus::Rewritten);
  RC_ASSERT(RemoveScheme(JoinLines(alone.lines), "").lines == alone.lines);
  // Nothing is lost: every line that is not blank comes back.
  RC_ASSERT(alone.lines.size() == NonBlankLines(text));

  InsertedText once = InsertScheme(text, &scheme, keys);
  RC_ASSERT(once.status == EngineStatus::Rewritten);
  InsertedText twice = InsertScheme(once.text, &scheme, keys);
  RC_ASSERT(twice.text == once.text);
  RC_ASSERT(RemoveScheme(once.text, "").lines == alone.lines);

  // Line numbers are unique and not negative.
  std::set<std::string> numbers;
  bool continued = false;
  for (std::string_view line : vbcode::SplitLines(once.text)) {
    std::string_view number;
    if (!continued) vbcode::StatementAfterNumber(line, &number);
    continued = vbcode::IsContinued(line);
    RC_ASSERT(line.empty() || line[0] != '-');
    if (number.empty()) continue;
    RC_ASSERT(numbers.insert(std::string(vbcode::WithoutLeadingZeros(number))).second);
  }
}

}  // namespace
}  // namespace brevanto::errorschemes
