// The check of a scheme's text against what the insertion then writes into procedures of every
// shape: scheme texts drawn with each statement that opens, ends or leaves a block or a procedure,
// labels and jumps of every kind, placeholders the situation fills differently, and numbering up
// to and past the last line number VB6 takes. A scheme the check lets through for a situation
// compiles in every procedure of it that the insertion rewrites; one it refuses for what the
// compiler would refuse compiles in none whose body holds a statement.

#include "errorschemes/scheme_check.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "errorschemes/insertion_engine.h"
#include "platform/vb/code_reader.h"
#include "testing/vb_compiles.h"
#include "testing/vb_shapes.h"

namespace brevanto::errorschemes {
namespace {

using Record = mInsertErrorHandlerCode::ErrorHandlerScheme;

// The lines a block of a scheme is written of.
const std::vector<std::string>& BlockLines() {
  static const std::vector<std::string> lines = {
      // Blocks, their parts and their ends.
      "If Err Then", "Else", "End If", "If Err Then Resume Next", "For i = 1 To 2", "Next", "Do",
      "Loop", "While Err", "Wend", "Select Case Err.Number", "Case 5", "End Select", "With Err",
      "End With",
      // What leaves or ends a block or the procedure.
      "Exit Sub", "Exit Function", "Exit Property", "Exit {MemberType}", "Exit Do", "Exit For",
      "End Sub", "End Function", "End Property", "End {MemberType}", "End",
      // Labels and the jumps to them.
      "{MemberName}_Err:", "{MemberName}_Exit:", "Handler:", "{ControlName}_Err:",
      "On Error GoTo {MemberName}_Err", "On Error GoTo Handler", "On Error GoTo {ControlName}_Err",
      "Resume {MemberName}_Exit", "GoTo Handler", "Resume Next", "9999 Resume Next",
      // Lines that change nothing of the shape.
      "Debug.Print Err.Description", "' {MemberType} {MemberName} of {ControlName}",
      "MsgBox \"End Sub\"", ""};
  return lines;
}

std::string DrawnBlock() {
  const int count = *rc::gen::inRange(0, 5);
  std::string block;
  for (int i = 0; i < count; ++i) {
    if (i > 0) block += "\r\n";
    block += *rc::gen::element<std::string>("", "", "    ") + *rc::gen::elementOf(BlockLines());
  }
  return block;
}

Record DrawnScheme() {
  Record s;
  s.NameError = "Drawn";
  s.Header = DrawnBlock();
  s.Footer = DrawnBlock();
  s.InsertLine = *rc::gen::arbitrary<bool>();
  s.BaseNumber = *rc::gen::element(10, 100, 65000, 65529, 65530, 100000);
  s.Step = *rc::gen::element(1, 10, 100);
  s.ChangeError = *rc::gen::arbitrary<bool>();
  s.LabelNameError =
      *rc::gen::element<std::string>("", "Handler", "{MemberName}_Err", "{ControlName}_Err");
  return s;
}

// A procedure of the situation around a body of every shape.
struct Drawn {
  std::string text;
  SchemeKeys keys;
  // The body holds more than comments, blank lines and #If lines: a scheme refused for what its
  // blocks do to the statements between them compiles around a body without any.
  bool statements = false;
};

bool HoldsStatement(const std::vector<std::string>& lines) {
  vb::code::Carry carry;
  for (const std::string& line : lines) {
    const bool directive =
        vb::code::ReadDirective(vb::code::Trim(vb::code::CodePart(line, carry))) !=
        vb::code::Directive::None;
    vb::code::Scanner scanner(line, carry);
    for (vb::code::Token token; scanner.Next(token);)
      if (!directive && token.kind != vb::code::TokenKind::Comment &&
          token.kind != vb::code::TokenKind::Continuation)
        return true;
    carry = scanner.CarryOut();
  }
  return false;
}

Drawn DrawnProcedure(SchemeSituation situation) {
  static const struct {
    const char* kind;
    const char* declaration;
    const char* member;
    const char* control;
  } kFrames[] = {{"Sub", "Public Sub Work()", "Work", ""},
                 {"Function", "Private Function Work(ByVal n As Long) As Long", "Work", ""},
                 {"Property", "Public Property Let Work(ByVal n As Long)", "Work", ""},
                 {"Sub", "Private Sub cmdOK_Click()", "cmdOK_Click", "cmdOK"}};
  const auto& frame = kFrames[static_cast<size_t>(situation)];
  const brevanto::testing::Generated body = brevanto::testing::Statements(frame.kind, "    ");
  Drawn drawn;
  drawn.text = frame.declaration;
  for (const std::string& line : body.lines) drawn.text += "\r\n" + line;
  drawn.text += std::string("\r\nEnd ") + frame.kind;
  drawn.keys = {"Project1", "Form1", frame.member, frame.control};
  drawn.statements = HoldsStatement(body.lines);
  return drawn;
}

// What the message says of a scheme, for each situation it is written into.
TEST(SchemeCheck, TheMessageNamesThePartTheSituationAndWhatIsWrong) {
  Record numbered;
  numbered.NameError = "Far";
  numbered.Header = "On Error GoTo Handler";
  numbered.Footer = "Exit {MemberType}\r\nHandler:";
  numbered.InsertLine = true;
  numbered.BaseNumber = 70000;
  numbered.Step = 10;
  EXPECT_EQ(SchemeFault(numbered, SchemeSituation::kSub),
            "The scheme \"Far\" numbers its lines from 70000, past 65,529, the last line number "
            "VB6 takes. Nothing was inserted: correct the scheme in the scheme editor.");
  numbered.BaseNumber = 65529;
  EXPECT_EQ(SchemeFault(numbered, SchemeSituation::kSub), "");

  Record exitSub;
  exitSub.NameError = "Old";
  exitSub.Header = "On Error GoTo Handler";
  exitSub.Footer = "Exit Sub\r\nHandler:\r\n    Resume Next";
  EXPECT_EQ(SchemeFault(exitSub, SchemeSituation::kSub), "");
  EXPECT_EQ(SchemeFault(exitSub, SchemeSituation::kControlEvent), "");
  EXPECT_EQ(SchemeFault(exitSub, SchemeSituation::kProperty,
                        "choose another default scheme for "
                        "Class"),
            "The footer of the scheme \"Old\" cannot compile in a Property: Exit Sub inside a "
            "Property. Nothing was inserted: correct the scheme in the scheme editor, or choose "
            "another default scheme for Class.");

  Record control;
  control.NameError = "Ctl";
  control.Header = "' {ControlName}\r\nOn Error GoTo Handler";
  control.Footer = "Exit Sub\r\nHandler:";
  EXPECT_EQ(SchemeFault(control, SchemeSituation::kSub), "");
  control.Footer += "\r\n    Resume {ControlName}_Exit\r\n{ControlName}_Exit:";
  EXPECT_EQ(SchemeFault(control, SchemeSituation::kControlEvent), "");
  EXPECT_EQ(SchemeFault(control, SchemeSituation::kSub),
            "The footer of the scheme \"Ctl\" cannot compile in a Sub, where {ControlName} is "
            "empty (only the event procedure of a control has a control's name): \"_Exit\" is "
            "no statement: a name begins with a letter. Nothing was inserted: correct the scheme "
            "in the scheme editor.");

  // The end of a block that the scheme does not open is said to have none.
  Record ends;
  ends.NameError = "Ends";
  for (const auto& [footer, what] :
       {std::pair{"End If", "End If without If"}, std::pair{"    Loop", "Loop without Do"},
        std::pair{"Next", "Next without For"}}) {
    ends.Footer = footer;
    EXPECT_EQ(SchemeFault(ends, SchemeSituation::kFunction),
              std::string("The footer of the scheme \"Ends\" cannot compile in a Function: ") +
                  what + ". Nothing was inserted: correct the scheme in the scheme editor.");
  }
}

RC_GTEST_PROP(SchemeCheck, WhatTheCheckLetsThroughCompilesAndWhatItRefusesNowhere, ()) {
  const Record scheme = DrawnScheme();
  const SchemeSituation situation = *rc::gen::elementOf(
      std::vector<SchemeSituation>(std::begin(kSchemeSituations), std::end(kSchemeSituations)));
  const Drawn drawn = DrawnProcedure(situation);
  RC_PRE(testkit::CompileProblems(drawn.text, testkit::Reads::kProcedures).empty());
  const std::string fault = SchemeFault(scheme, situation);
  const InsertedText inserted = InsertScheme(drawn.text, &scheme, drawn.keys);
  RC_LOG() << "header:\n"
           << scheme.Header << "\nfooter:\n"
           << scheme.Footer << "\nfault: " << fault << "\ninserted:\n"
           << inserted.text << "\n";
  const std::vector<std::string> problems =
      inserted.status == EngineStatus::Rewritten
          ? testkit::CompileProblems(inserted.text, testkit::Reads::kProcedures)
          : std::vector<std::string>{};
  if (fault.empty()) {
    RC_TAG(inserted.status == EngineStatus::Rewritten ? "passes, written" : "passes, left");
    RC_ASSERT(problems == std::vector<std::string>{});
    // The procedure is left as it is only for what it has of its own.
    RC_ASSERT(inserted.status == EngineStatus::Rewritten ||
              inserted.status == EngineStatus::LabelTaken ||
              inserted.status == EngineStatus::LineTooLong ||
              inserted.status == EngineStatus::NumbersPastLimit);
    return;
  }
  RC_ASSERT(fault.ends_with(". Nothing was inserted: correct the scheme in the scheme editor."));
  // A brace that is no placeholder, or a first line number past the last, has no shape to show.
  if (fault.find("cannot compile in") == std::string::npos &&
      fault.find("would end the procedure") == std::string::npos) {
    RC_TAG("refused, no placeholder or past the last number");
    return;
  }
  if (!drawn.statements && problems.empty()) {
    RC_TAG("refused, compiles around a body without statements only");
    return;
  }
  RC_TAG("refused, cannot compile");
  RC_ASSERT(inserted.status != EngineStatus::Rewritten || !problems.empty());
}

// A case the property found: a Select Case opened by the header and closed by the footer is
// refused, as every body statement would stand between it and its first Case; around an empty
// body alone the two would compile.
TEST(SchemeCheck, ABlockAroundTheBodyIsRefusedThoughAroundAnEmptyBodyItCompiles) {
  Record scheme;
  scheme.NameError = "Drawn";
  scheme.Header = "    Select Case Err.Number";
  scheme.Footer = "End Select";
  scheme.LabelNameError = "Handler";
  EXPECT_NE(SchemeFault(scheme, SchemeSituation::kControlEvent), "");
  const SchemeKeys keys = {"Project1", "Form1", "cmdOK_Click", "cmdOK"};
  const InsertedText empty = InsertScheme("Private Sub cmdOK_Click()\r\nEnd Sub", &scheme, keys);
  ASSERT_EQ(empty.status, EngineStatus::Rewritten);
  EXPECT_EQ(testkit::CompileProblems(empty.text, testkit::Reads::kProcedures),
            std::vector<std::string>{});
  const InsertedText body =
      InsertScheme("Private Sub cmdOK_Click()\r\n    DoEvents\r\nEnd Sub", &scheme, keys);
  ASSERT_EQ(body.status, EngineStatus::Rewritten);
  EXPECT_NE(testkit::CompileProblems(body.text, testkit::Reads::kProcedures),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace brevanto::errorschemes
