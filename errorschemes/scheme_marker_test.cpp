/*
 * Runs the marker insertion against modules built in the test world, then checks the resulting
 * code, where the caret ends up and that an explorer refresh is asked for. Each row of the table
 * gets a module of its own, with the caret set on one line before the call. A second test covers
 * the Skip marker and runs without a code pane or without a project.
 */
#include "errorschemes/scheme_marker.h"

#include <gtest/gtest.h>

#include "testing/error_schemes_world.h"

namespace brevanto::errorschemes {
namespace {

using testing::Lines;

// Fixture from the test world that supplies vbe, project, AddComponent, Caret and Code.
class SchemeMarkerTest : public brevanto::testing::ErrorSchemesTest {};

// One table row: the module's code and caret line before the call, the code expected after it, and
// the line both ends of the selection should stand on.
struct Case {
  const char* what;
  std::string code;
  int32_t caretLine;
  std::string expected;
  int32_t expectedCaretLine;
};

TEST_F(SchemeMarkerTest, WritesTheMarkerForTheProcedureOrModuleAtTheCaret) {
  const std::string decl = "Option Explicit";
  const Case cases[] = {
      {"module marker of another scheme on line 1",
       Lines({"'errMarker: Old", decl, "Sub A()", "End Sub"}), 2,
       Lines({"'errMarker: Std", decl, "Sub A()", "End Sub"}), 2},
      {"no module marker: a new line 1, the caret moves with its text",
       Lines({decl, "Sub A()", "End Sub"}), 1,
       Lines({"'errMarker: Std", decl, "Sub A()", "End Sub"}), 2},
      {"a marker further down the declarations is not the module's",
       Lines({decl, "'errMarker: Old", "Dim x", "Sub A()", "End Sub"}), 1,
       Lines({"'errMarker: Std", decl, "'errMarker: Old", "Dim x", "Sub A()", "End Sub"}), 2},
      {"a procedure marker in capitals is replaced",
       Lines({decl, "'ERRMARKER: Old", "Sub A()", "x = 1", "End Sub"}), 4,
       Lines({decl, "'errMarker: Std", "Sub A()", "x = 1", "End Sub"}), 4},
      {"an indented procedure marker reads as one and is replaced",
       Lines({decl, "   'errMarker: Old  ", "Sub A()", "x = 1", "End Sub"}), 4,
       Lines({decl, "'errMarker: Std", "Sub A()", "x = 1", "End Sub"}), 4},
      {"no declarations: the procedure at the caret", Lines({"Sub A()", "x = 1", "End Sub"}), 2,
       Lines({"'errMarker: Std", "Sub A()", "x = 1", "End Sub"}), 3},
      {"an empty module", "", 1, "'errMarker: Std", 2},
      {"the Property Let of a property that has a Get",
       Lines({"Property Get P()", "End Property", "Property Let P(v)", "x = v", "End Property"}), 4,
       Lines({"Property Get P()", "End Property", "'errMarker: Std", "Property Let P(v)", "x = v",
              "End Property"}),
       5},
      {"the copy under #Else of a procedure written twice",
       Lines({"#If Win64 Then", "Sub A()", "x = 1", "End Sub", "#Else", "Sub A()", "x = 2",
              "End Sub", "#End If"}),
       7,
       Lines({"#If Win64 Then", "Sub A()", "x = 1", "End Sub", "#Else", "'errMarker: Std",
              "Sub A()", "x = 2", "End Sub", "#End If"}),
       8},
      {"the copy under #Else of a Property Get written twice",
       Lines({"#If Win64 Then", "Property Get P() As LongPtr", "End Property", "#Else",
              "Property Get P() As Long", "P = 2", "End Property", "#End If"}),
       6,
       Lines({"#If Win64 Then", "Property Get P() As LongPtr", "End Property", "#Else",
              "'errMarker: Std", "Property Get P() As Long", "P = 2", "End Property", "#End If"}),
       7},
      {"the caret on the line after the last line break belongs to no procedure",
       Lines({decl, "Sub A()", "End Sub", ""}), 4,
       Lines({"'errMarker: Std", decl, "Sub A()", "End Sub"}), 5},
      {"no declarations and the caret after the last line break", Lines({"Sub A()", "End Sub", ""}),
       3, Lines({"'errMarker: Std", "Sub A()", "End Sub"}), 4},
      {"the caret on a comment above the declaration stays there",
       Lines({decl, "", "' about A", "Sub A()", "End Sub"}), 3,
       Lines({decl, "", "' about A", "'errMarker: Std", "Sub A()", "End Sub"}), 3},
  };
  brevanto::testing::RecordingConnect connect;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The names M0, M1 and so on, taken from the row's index, give each row a new module.
    auto component =
        AddComponent(vbide::vbext_ct_StdModule, "M" + std::to_string(&c - cases), c.code);
    auto pane = Caret(component, c.caretLine);
    // Calls from earlier rows are cleared, so each row must ask for exactly one refresh.
    connect.calls.clear();
    InsertErrStrInComponent(vbe.get(), &connect, "Std");
    EXPECT_EQ(Code(component), c.expected);
    int32_t sl = 0, sc = 0, el = 0, ec = 0;
    pane->GetSelection(sl, sc, el, ec);
    // Start and end line are both checked, since the insertion shifts each of them on its own.
    EXPECT_EQ(sl, c.expectedCaretLine);
    EXPECT_EQ(el, c.expectedCaretLine);
    EXPECT_EQ(connect.calls, std::vector<std::string>{"refresh True"});
  }
}

TEST_F(SchemeMarkerTest, SkipIsWrittenLikeASchemeAndNothingHappensWithoutAProject) {
  auto component =
      AddComponent(vbide::vbext_ct_StdModule, "Module1", Lines({"Sub A()", "End Sub"}));
  Caret(component, 1);
  brevanto::testing::RecordingConnect connect;
  InsertErrStrInComponent(vbe.get(), &connect, "Skip");
  EXPECT_EQ(Code(component), Lines({"'errMarker: Skip", "Sub A()", "End Sub"}));

  // Without a code window only the explorer is refreshed; without a project nothing happens.
  component->CodeModule()->CodePane()->Close();
  // With no active code pane, the call finds no pane and only the refresh step acts.
  vbe->SetActiveCodePane(nullptr);
  connect.calls.clear();
  InsertErrStrInComponent(vbe.get(), &connect, "Std");
  EXPECT_EQ(connect.calls, std::vector<std::string>{"refresh True"});
  // With the project removed, no project is active and the call does nothing, not even the
  // refresh.
  vbe->VBProjects().Remove(project);
  connect.calls.clear();
  InsertErrStrInComponent(vbe.get(), &connect, "Std");
  EXPECT_TRUE(connect.calls.empty());
}

}  // namespace
}  // namespace brevanto::errorschemes
