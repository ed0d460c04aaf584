// The procedure and argument texts, exactly as the builders write them, and read back by the IDE
// as the procedures they declare.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/code_text.h"
#include "testing/builder_dialogs.h"

namespace brevanto::builders {
namespace {

// Each line gets its own CRLF, the last one too, so the expected text ends in a line break just as
// ProcedureText's output must; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The baseline every case starts from: a Public Sub named Name with no return type and a fixed
// date and author. The "defaults" case expects the full header from it, so each case changes only
// the fields it is about.
ProcedureSpec Defaults() {
  ProcedureSpec spec;
  spec.accessibility = "Public";
  spec.kind = "Sub";
  spec.name = "Name";
  spec.returnType = "(None)";
  spec.date = "3/14/2026 9:26:53 AM";
  spec.author = "J. Smith";
  return spec;
}

// One expectation: the label passed to SCOPED_TRACE, the spec, and the exact lines the text must
// have.
struct ProcedureCase {
  const char* what;
  ProcedureSpec spec;
  std::vector<std::string> lines;
};

TEST(ProcedureText, TheBuildersExamples) {
  std::vector<ProcedureCase> cases;
  cases.push_back(
      {"defaults",
       Defaults(),
       {"'==========================", "' Procedure  : Name", "' DateTime   : 3/14/2026 9:26:53 AM",
        "' Author     : J. Smith", "' Description: ", "'--------------------------",
        "Public Sub Name ()", "   'TODO: Add 'Name' body here.", "End Sub"}});

  // An empty accessibility with Static puts Static first on the declaration line. An empty date
  // and author still keep their header lines, with nothing after the colon, and a Function labels
  // the header "Function   :" in place of "Procedure  :".
  ProcedureSpec count = Defaults();
  count.accessibility = "";
  count.statik = "Static";
  count.kind = "Function";
  count.name = "Count";
  count.arguments = {"ByVal n  As Long", "Optional ByRef s  As Integer = 5"};
  count.returnTypeEnabled = true;
  count.returnType = "Long";
  count.date = "";
  count.author = "";
  cases.push_back(
      {"a Static Function with arguments",
       count,
       {"'==========================", "' Function   : Count",
        "' DateTime   : ", "' Author     : ", "' Description: ", "'--------------------------",
        "Static Function Count (ByVal n  As Long, Optional ByRef s  As Integer = 5) As Long",
        "   'TODO: Add 'Count' body here.", "End Function"}});

  // For the return type, "(none)" in lower case counts as none, so no As clause is written.
  // ArgumentText treats the same spelling as a type name in the "(none) in other letters" case
  // below.
  ProcedureSpec none = Defaults();
  none.kind = "Function";
  none.returnTypeEnabled = true;
  none.returnType = "(none)";
  none.header = false;
  cases.push_back({"a Function returning (None)",
                   none,
                   {"Public Function Name ()", "   'TODO: Add 'Name' body here.", "End Function"}});

  // A Sub gets no As clause even with a return type set. With the header off, a non-empty
  // description still gets its own block between the two rule lines.
  ProcedureSpec disabled = Defaults();
  disabled.returnType = "Long";
  disabled.header = false;
  disabled.description = "Sum";
  cases.push_back(
      {"a Sub keeps no return type; a description without the header",
       disabled,
       {"'==========================", "' Description: Sum", "'--------------------------",
        "Public Sub Name ()", "   'TODO: Add 'Name' body here.", "End Sub"}});

  // The kind is written as given in the declaration, "sub", but the closing line is always "End
  // Sub".
  ProcedureSpec privateSub = Defaults();
  privateSub.accessibility = "Private";
  privateSub.kind = "sub";
  privateSub.header = false;
  privateSub.arguments = {"ParamArray args()"};
  cases.push_back(
      {"the kind compared without regard to case",
       privateSub,
       {"Private sub Name (ParamArray args())", "   'TODO: Add 'Name' body here.", "End Sub"}});

  // Besides matching the exact text, each case must be read back by the IDE as exactly one
  // procedure, under the spec's name.
  for (const ProcedureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = ProcedureText(c.spec);
    EXPECT_EQ(text, Join(c.lines));
    const auto procedures = testing::ExpectReadAsWritten(text);
    ASSERT_EQ(procedures.size(), 1u);
    EXPECT_EQ(procedures[0].name, c.spec.name);
  }
}

struct ArgumentCase {
  const char* what;
  ArgumentSpec spec;
  const char* text;
};

// The two spaces between name and As, and the trailing space when there is no type, are part of
// the exact text.
TEST(ArgumentText, TheThreeForms) {
  // defaultEnabled follows optional, so only optional arguments carry their default. "0" is kept
  // as a real default, not taken as empty.
  auto plain = [](bool optional, bool byRef, bool byVal, const char* type, const char* value) {
    ArgumentSpec spec;
    spec.optional = optional;
    spec.byRef = byRef;
    spec.byVal = byVal;
    spec.type = type;
    spec.defaultEnabled = optional;
    spec.defaultValue = value;
    return spec;
  };
  std::vector<ArgumentCase> cases = {
      {"the defaults", plain(true, true, false, "(None)", ""), "Optional ByRef N "},
      {"by value with a type", plain(false, false, true, "Long", ""), "ByVal N  As Long"},
      {"optional with a default", plain(true, true, false, "Integer", "5"),
       "Optional ByRef N  As Integer = 5"},
      {"a default of 0 counts", plain(true, false, true, "(None)", "0"), "Optional ByVal N  = 0"},
      {"an empty type is no type", plain(false, false, false, "", ""), "N "},
      {"(none) in other letters is a type name", plain(false, false, false, "(none)", ""),
       "N  As (none)"},
  };
  // With typeEnabled off there is no As clause, and ParamArray adds "()" to the name, giving
  // "ParamArray N()".
  ArgumentSpec paramArray = plain(false, false, false, "(None)", "");
  paramArray.paramArray = true;
  paramArray.typeEnabled = false;
  cases.push_back({"ParamArray", paramArray, "ParamArray N()"});
  // array overrides the ParamArray keyword: the result is the bare "N()".
  ArgumentSpec array = paramArray;
  array.array = true;
  cases.push_back({"an array, also when ParamArray is checked", array, "N()"});

  // The name is set here, so every case writes N.
  for (ArgumentCase& c : cases) {
    c.spec.name = "N";
    EXPECT_EQ(ArgumentText(c.spec), c.text) << c.what;
  }
}

}  // namespace
}  // namespace brevanto::builders
