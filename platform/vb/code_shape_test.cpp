#include "platform/vb/code_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vb::code {
namespace {

// The problems in the form "3: what", one a line.
std::string Listed(const std::vector<ShapeProblem>& problems) {
  std::string out;
  for (const ShapeProblem& p : problems) {
    if (!out.empty()) out += "\n";
    out += std::to_string(p.line) + ": " + p.what;
  }
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string code;
  for (const std::string& line : lines) code += line + "\r\n";
  return code;
}

std::string Problems(const std::vector<std::string>& lines, Reads reads) {
  return Listed(ShapeProblems(Joined(lines), reads));
}

// Each shape with what the check says of it, the procedures read; "" where VB6 compiles it.
TEST(CodeShapeTest, ProblemsOfEachShape) {
  const struct {
    const char* what;
    std::vector<std::string> code;
    std::string problems;
  } cases[] = {
      {"a procedure of every block",
       {"Option Explicit", "Private Sub Foo(ByVal n As Long)", "    If n Then", "    Else",
        "    End If", "    For i = 1 To n: Next", "    Do: Loop", "    While n: Wend",
        "    With Me: End With", "    Select Case n", "    Case 1", "    End Select", "End Sub"},
       ""},
      {"a block not closed",
       {"Sub Foo()", "    If x Then", "End Sub"},
       "3: End Sub, but the If of line 2 is not closed"},
      {"an End of another procedure",
       {"Function Foo()", "End Sub"},
       "2: End Sub, but the Function of line 1 is not closed\n"
       "1: the Function is not closed by End Function"},
      // A block's end that nothing opened says so, also inside a procedure or another block.
      {"ends of blocks none opens",
       {"Sub Foo()", "    End If", "    Loop", "    Do", "    Next", "    Wend", "    Loop",
        "    End With", "End Sub"},
       "2: End If without If\n3: Loop without Do\n5: Next without For\n6: Wend without While\n"
       "8: End With without With"},
      {"an End If that closes an If around another block",
       {"Sub Foo()", "    If x Then", "    Do", "    End If", "End Sub"},
       "4: End If, but the Do of line 3 is not closed"},
      // The members of a Type or an Enum are names, whatever words they are.
      {"members named like the keywords a declaration begins with",
       {"Private Type T", "    Function As String * 12", "    Sub(1 To 2) As Long",
        "    Property As Long", "End Type", "Public Enum E", "    Sub", "    Function = 2",
        "End Enum", "Sub Foo()", "End Sub"},
       ""},
      {"a procedure inside a Type",
       {"Private Type T", "    Function Foo() As Long", "End Type"},
       "2: a procedure inside the Type of line 1"},
      // Exit leaves a block that encloses it.
      {"Exit of each kind where it belongs",
       {"Function Foo()", "    If x Then Exit Function", "    Do: Exit Do: Loop",
        "    For i = 1 To 2: If i Then Exit For", "    Next", "End Function", "Property Get P()",
        "    Exit Property", "End Property"},
       ""},
      {"Exit Sub in a Function",
       {"Function Foo()", "    If x Then Exit Sub", "End Function"},
       "2: Exit Sub inside a Function"},
      {"Exit Do and Exit For outside their loops",
       {"Sub Foo()", "    Exit Do", "    For i = 1 To 2", "    Next", "    Exit For", "End Sub"},
       "2: Exit Do outside Do\n5: Exit For outside For"},
      {"the words Exit Sub in a string",
       {"Function Foo()", "    s = \"Exit Sub\"", "End Function"},
       ""},
      // Labels and line numbers are defined once; every jump finds its own.
      {"jumps to labels and numbers of every shape",
       {"Sub Foo()", "    On Error GoTo Foo_Err", "    If x Then 10 Else GoTo Again",
        "    On n GoSub Again, 010", "10 x = 1", "Again: y = 2", "20: Resume Next",
        "Foo_Err:", "    Resume Again", "End Sub"},
       ""},
      {"jumps that name no label or line",
       {"Sub Foo()", "    On Error GoTo 00", "    Resume 0", "    Resume Next", "End Sub"},
       ""},
      {"a label defined twice",
       {"Sub Foo()", "Foo_Err:", "    x = 1", "foo_err:", "End Sub"},
       "4: label foo_err defined a second time (first on line 2)"},
      {"a line number defined twice",
       {"Sub Foo()", "10 x = 1", "0010: y = 2", "End Sub"},
       "3: line number 10 defined a second time (first on line 2)"},
      {"a label in each branch of #If",
       {"Sub Foo()", "#If DEBUG Then", "Done:", "#Else", "Done:", "#End If", "GoTo Done",
        "End Sub"},
       ""},
      {"a label of another procedure",
       {"Sub Foo()", "Done:", "End Sub", "Sub Bar()", "    GoTo Done", "    Resume Fail",
        "    If x Then 30", "End Sub"},
       "5: GoTo Done, but the procedure defines no label Done\n"
       "6: Resume Fail, but the procedure defines no label Fail\n"
       "7: Then 30, but the procedure defines no line number 30"},
      {"an On Error GoTo to no label",
       {"Function Foo()", "    On Error GoTo Foo_Err", "    On Error GoTo 0", "End Function"},
       "2: On Error GoTo Foo_Err, but the procedure defines no label Foo_Err"},
      {"a label that is no name",
       {"Sub Foo()", "    On Error GoTo _Err", "_Err:", "End Sub"},
       "3: \"_Err\" is no statement: a name begins with a letter\n"
       "2: On Error GoTo _Err, but the procedure defines no label _Err"},
      {"a GoTo without its label",
       {"Sub Foo()", "    GoTo (1)", "End Sub"},
       "2: GoTo (, which is no label or line number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Problems(c.code, Reads::kProcedures), c.problems);
  }
}

// Statements written into a procedure's body: balanced blocks pass, with a jump to a label the
// person is still to write; what they leave open or close that they did not open, an End of the
// procedure and what stands only at module level are problems, lines counted from their first.
TEST(CodeShapeTest, ProblemsOfStatementsForABody) {
  const struct {
    std::vector<std::string> statements;
    std::string problems;
  } cases[] = {
      {{"If x Then", "    Do: Loop", "End If", "GoTo Later", "Dim y As Long"}, ""},
      {{"' a comment alone"}, ""},
      {{"If x Then"}, "1: the If is not closed by End If"},
      {{"x = 1", "End If"}, "2: End If without If"},
      {{"Loop"}, "1: Loop without Do"},
      {{"End Sub"}, "1: End Sub, which would end the procedure before its own End line"},
      {{"10 End Function"},
       "1: End Function, which would end the procedure before its own End line"},
      {{"Public Function ReadTextFile(ByVal sPath As String) As String"},
       "1: \"Public Function ReadTextFile(ByVal sPath As String) As String\" inside a "
       "procedure's body"},
      {{"Select Case n", "x = 1"},
       "2: \"x = 1\" between Select Case and its first Case\n"
       "1: the Select Case is not closed by End Select"},
      {{"Private m As Long"}, "1: \"Private m As Long\" inside a procedure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements.front());
    EXPECT_EQ(Listed(BodyProblems(Joined(c.statements))), c.problems);
  }
}

// Without the procedures read, a jump to a label that the person is still to write passes, and
// so do a label written twice and an Exit of another kind.
TEST(CodeShapeTest, ProceduresAreReadWhereTheCheckAsks) {
  const std::vector<std::string> code = {
      "Sub Foo()", "    On Error GoTo Label", "Again:", "Again:", "    Exit Function", "End Sub"};
  EXPECT_EQ(Problems(code, Reads::kShape), "");
  EXPECT_EQ(Problems(code, Reads::kProcedures),
            "4: label Again defined a second time (first on line 3)\n"
            "5: Exit Function inside a Sub\n"
            "2: On Error GoTo Label, but the procedure defines no label Label");
}

}  // namespace
}  // namespace vb::code
