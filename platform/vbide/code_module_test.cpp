#include "platform/vbide/code_module.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <random>

#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component_file.h"
#include "testing/seeds.h"
#include "testing/vb_errors.h"
#include "testing/vb_shapes.h"

namespace vbide {
namespace {

// A code module on its own, loaded from text as a component file would give it.
std::shared_ptr<CodeModule> ModuleOf(std::string_view text) {
  auto module = std::make_shared<CodeModule>(nullptr);
  module->Load(ParseComponentSource(std::string(text)).code);
  return module;
}

using testkit::ErrorNumberOf;

// Lines:                                               1
constexpr std::string_view kModule =
    "Attribute VB_Name = \"mTest\"\r\n"
    "Option Explicit\r\n"                                           // 1
    "\r\n"                                                          // 2
    "Private Declare Function GetTickCount Lib \"kernel32\" _\r\n"  // 3
    "    Alias \"GetTickCount\" _\r\n"                              // 4
    "    () As Long\r\n"                                            // 5
    "' about the first procedure\r\n"                               // 6
    "\r\n"                                                          // 7
    "Public Sub First()\r\n"                                        // 8
    "    Debug.Print 1\r\n"                                         // 9
    "End Sub\r\n"                                                   // 10
    "\r\n"                                                          // 11
    "Private Property Get Value() As Long\r\n"                      // 12
    "Attribute Value.VB_UserMemId = 0\r\n"                          // hidden
    "    Value = 1\r\n"                                             // 13
    "End Property\r\n"                                              // 14
    "' the setter\r\n"                                              // 15
    "Public Property Let Value(ByVal v As Long)\r\n"                // 16
    "End Property\r\n"                                              // 17
    "Friend Static Function Long_Name(a As Long, _\r\n"             // 18
    "                                b As Long) As Long\r\n"        // 19
    "    Long_Name = a + b\r\n"                                     // 20
    "End Function\r\n"                                              // 21
    "Public Property Set Value(ByVal v As Object)\r\n"              // 22
    "End Property\r\n"                                              // 23
    "\r\n"                                                          // 24
    "' trailing comment\r\n";                                       // 25

TEST(CodeModuleTest, ProcedureExtentsFollowTheIdesRules) {
  auto m = ModuleOf(kModule);
  EXPECT_EQ(m->CountOfLines(), 25);
  EXPECT_EQ(m->CountOfDeclarationLines(), 5);  // the Declare runs over three lines

  struct Case {
    const char* name;
    vbext_ProcKind kind;
    int32_t start, body, count;
  } cases[] = {
      {"First", vbext_pk_Proc, 6, 8, 5},   // comment and blank above belong to it
      {"value", vbext_pk_Get, 11, 12, 4},  // names compare without regard to case
      {"Value", vbext_pk_Let, 15, 16, 3},
      {"Long_Name", vbext_pk_Proc, 18, 18, 4},  // declaration continued over two lines
      {"Value", vbext_pk_Set, 22, 22, 4},       // lines after the last End belong to it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m->ProcStartLine(c.name, c.kind), c.start);
    EXPECT_EQ(m->ProcBodyLine(c.name, c.kind), c.body);
    EXPECT_EQ(m->ProcCountLines(c.name, c.kind), c.count);
  }

  // Every line belongs to exactly what the extents say.
  std::vector<std::pair<std::string, vbext_ProcKind>> expected(26, {"", vbext_pk_Proc});
  for (const auto& c : cases)
    for (int32_t l = c.start; l < c.start + c.count; ++l) expected[l] = {c.name, c.kind};
  for (int32_t line = 1; line <= m->CountOfLines(); ++line) {
    vbext_ProcKind kind = vbext_pk_Let;
    auto name = m->ProcOfLine(line, kind);
    EXPECT_TRUE(vb::EqualsNoCase(name, expected[line].first)) << "line " << line << ": " << name;
    EXPECT_EQ(kind, expected[line].second) << "line " << line;
  }
}

// A member of a Type named Function is no procedure: the declarations run to its End Type, and
// what follows keeps its procedures, also after an edit inside the Type.
TEST(CodeModuleTest, AMemberOfATypeNamedLikeAKeywordIsNoProcedure) {
  auto m = ModuleOf(
      "Attribute VB_Name = \"ElpTimer_Srv\"\r\n"
      "Option Explicit\r\n"                    // 1
      "Private Type T\r\n"                     // 2
      "    Function As String * 12\r\n"        // 3
      "    Sub As Long\r\n"                    // 4
      "End Type\r\n"                           // 5
      "Private mTimers() As T\r\n"             // 6
      "\r\n"                                   // 7
      "Public Sub StartTimer()\r\n"            // 8
      "End Sub\r\n"                            // 9
      "Public Function Elapsed() As Long\r\n"  // 10
      "End Function\r\n");                     // 11
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(m->CountOfDeclarationLines(), 6);
    vbext_ProcKind kind = vbext_pk_Get;
    EXPECT_EQ(m->ProcOfLine(3, kind), "");
    EXPECT_EQ(m->ProcOfLine(7, kind), "StartTimer");
    EXPECT_EQ(m->ProcStartLine("StartTimer", vbext_pk_Proc), 7);
    EXPECT_EQ(m->ProcCountLines("Elapsed", vbext_pk_Proc), 2);
    EXPECT_EQ(ErrorNumberOf([&] { m->ProcStartLine("As", vbext_pk_Proc); }), 35);
    // Typed again: the index reads the edited lines alone.
    m->ReplaceLine(4, "    Property As Long");
  }
}

// A declaration repeated under #If … #Else is one procedure, from above its first copy to its
// End, whatever the lines around it; another name or kind declared there, or a copy without an
// #Else before it, is a procedure of its own.
TEST(CodeModuleTest, CopiesOfADeclarationUnderIfAreOneProcedure) {
  auto m = ModuleOf(
      "Attribute VB_Name = \"mTest\"\r\n"
      "Option Explicit\r\n"                     // 1
      "#If VBA7 Then\r\n"                       // 2
      "Public Sub Foo(ByVal h As LongPtr)\r\n"  // 3
      "#ElseIf Win32 Then\r\n"                  // 4
      "Public Sub foo(ByVal h As Long)\r\n"     // 5
      "Attribute foo.VB_Description = \"32\"\r\n"
      "#Else\r\n"                                 // 6
      "Public Sub Foo( _\r\n"                     // 7
      "    ByVal h As Integer)\r\n"               // 8
      "#End If\r\n"                               // 9
      "Dim x As Long\r\n"                         // 10
      "x = 1\r\n"                                 // 11
      "End Sub\r\n"                               // 12
      "#If VBA7 Then\r\n"                         // 13
      "Property Get Handle() As LongPtr\r\n"      // 14
      "#Else\r\n"                                 // 15
      "Property Let Handle(ByVal v As Long)\r\n"  // 16
      "#End If\r\n"                               // 17
      "End Property\r\n"                          // 18
      "Sub Bar()\r\n"                             // 19
      "Sub Bar()\r\n"                             // 20
      "End Sub\r\n");                             // 21
  struct Case {
    const char* name;
    vbext_ProcKind kind;
    int32_t start, body, count;
  } cases[] = {
      {"Foo", vbext_pk_Proc, 3, 3, 10},     // all three copies and the body below the #End If
      {"Handle", vbext_pk_Get, 13, 14, 3},  // another kind closes the Get where it begins
      {"Handle", vbext_pk_Let, 16, 16, 3},
      {"Bar", vbext_pk_Proc, 19, 19, 1},  // no #Else between: the first closes at the second
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind));
    EXPECT_EQ(m->ProcStartLine(c.name, c.kind), c.start);
    EXPECT_EQ(m->ProcBodyLine(c.name, c.kind), c.body);
    EXPECT_EQ(m->ProcCountLines(c.name, c.kind), c.count);
  }
  EXPECT_EQ(m->CountOfDeclarationLines(), 2);  // the #If above the first procedure among them
  for (int32_t line = 3; line <= 12; ++line) {
    vbext_ProcKind kind = vbext_pk_Let;
    EXPECT_EQ(m->ProcOfLine(line, kind), "Foo") << "line " << line;
    EXPECT_EQ(kind, vbext_pk_Proc);
  }
  // Rewriting the procedure keeps the attribute line after its copy.
  const std::string text = m->Lines(3, 10);
  m->DeleteLines(3, 10);
  m->InsertLines(3, text);
  EXPECT_EQ(m->ProcCountLines("Foo", vbext_pk_Proc), 10);
  EXPECT_NE(m->Serialize("\r\n").find("Public Sub foo(ByVal h As Long)\r\nAttribute foo."),
            std::string::npos);
}

// A procedure written whole under #If and again under #Else is two procedures of one name and
// kind: each copy has its own lines, found by its place among them, and keeps them through edits
// of the other. A procedure on one line has its body already: a declaration after it under #Else
// is the next copy, not a copy of its declaration.
TEST(CodeModuleTest, EachCopyOfAProcedureWrittenTwiceIsFoundByItsPlace) {
  auto m = ModuleOf(
      "Attribute VB_Name = \"mTest\"\r\n"
      "Option Explicit\r\n"                        // 1
      "#If Win64 Then\r\n"                         // 2
      "Public Sub Listen(ByVal h As LongPtr)\r\n"  // 3
      "    x = h\r\n"                              // 4
      "End Sub\r\n"                                // 5
      "#Else\r\n"                                  // 6
      "' the 32-bit one\r\n"                       // 7
      "Public Sub Listen(ByVal h As Long)\r\n"     // 8
      "    y = h\r\n"                              // 9
      "End Sub\r\n"                                // 10
      "#End If\r\n"                                // 11
      "Property Get Listen() As Long\r\n"          // 12
      "End Property\r\n"                           // 13
      "#If Win64 Then\r\n"                         // 14
      "Sub Tick(): Beep: End Sub\r\n"              // 15
      "#Else\r\n"                                  // 16
      "Sub Tick()\r\n"                             // 17
      "    Beep\r\n"                               // 18
      "End Sub\r\n"                                // 19
      "#End If\r\n");                              // 20
  struct Case {
    const char* name;
    vbext_ProcKind kind;
    int32_t copy;
    int32_t start, body, count;
  } cases[] = {
      {"listen", vbext_pk_Proc, 0, 3, 3, 3},
      // The #Else and the comment above belong to the second.
      {"listen", vbext_pk_Proc, 1, 6, 8, 5},
      {"listen", vbext_pk_Get, 0, 11, 12, 3},
      // A procedure on one line runs to the next one, here its copy under #Else.
      {"Tick", vbext_pk_Proc, 0, 14, 15, 3},
      {"Tick", vbext_pk_Proc, 1, 17, 17, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind) + " copy " +
                 std::to_string(c.copy));
    EXPECT_EQ(m->ProcStartLine(c.name, c.kind, c.copy), c.start);
    EXPECT_EQ(m->ProcBodyLine(c.name, c.kind, c.copy), c.body);
    EXPECT_EQ(m->ProcCountLines(c.name, c.kind, c.copy), c.count);
  }
  EXPECT_EQ(m->ProcCopies("Listen", vbext_pk_Proc), 2);
  EXPECT_EQ(m->ProcCopies("Tick", vbext_pk_Proc), 2);
  EXPECT_EQ(m->ProcCopies("Listen", vbext_pk_Get), 1);
  EXPECT_EQ(m->ProcCopies("Listen", vbext_pk_Let), 0);
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcBodyLine("Listen", vbext_pk_Proc, 2); }), 35);
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcBodyLine("Listen", vbext_pk_Get, 1); }), 35);
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcBodyLine("Listen", vbext_pk_Proc, -1); }), 35);
  // A line each copy holds is the procedure's.
  for (int32_t line : {4, 9}) {
    vbext_ProcKind kind = vbext_pk_Get;
    EXPECT_EQ(m->ProcOfLine(line, kind), "Listen");
    EXPECT_EQ(kind, vbext_pk_Proc);
  }

  // The first copy grows by two lines: the second follows, and the first still ends at its End.
  m->InsertLines(4, "    a = 1\r\n    b = 2");
  EXPECT_EQ(m->ProcCountLines("Listen", vbext_pk_Proc, 0), 5);
  EXPECT_EQ(m->ProcBodyLine("Listen", vbext_pk_Proc, 1), 10);
  EXPECT_EQ(m->Lines(m->ProcBodyLine("Listen", vbext_pk_Proc, 1), 3),
            "Public Sub Listen(ByVal h As Long)\r\n    y = h\r\nEnd Sub");
  EXPECT_EQ(m->ProcCopies("Listen", vbext_pk_Proc), 2);
}

// A file that ends without a line break keeps ending without one when its last lines are
// rewritten, or lines are added after them.
TEST(CodeModuleTest, AFileWithoutAFinalLineBreakKeepsItsEnd) {
  const std::string file = "Attribute VB_Name = \"mTest\"\nSub A()\nx = 1\nEnd Sub";
  auto m = ModuleOf(file);
  m->DeleteLines(2, 2);
  m->InsertLines(2, "x = 1\r\nEnd Sub");
  EXPECT_EQ(m->Serialize("\r\n"), file.substr(file.find('\n') + 1));
  m->InsertLines(4, "' after");
  EXPECT_EQ(m->Serialize("\r\n"), "Sub A()\nx = 1\nEnd Sub\n' after");
  m->DeleteLines(4);
  EXPECT_EQ(m->Serialize("\r\n"), "Sub A()\nx = 1\nEnd Sub");
  // Written back whole, as the formatter writes a module without declarations.
  const std::string all = m->Lines(1, m->CountOfLines());
  m->DeleteLines(1, m->CountOfLines());
  m->InsertLines(1, all);
  EXPECT_EQ(m->Serialize("\r\n"), "Sub A()\nx = 1\nEnd Sub");
  // A file that has one keeps it.
  auto ended = ModuleOf("Sub A()\r\nEnd Sub\r\n");
  ended->InsertLines(3, "' after");
  EXPECT_EQ(ended->Serialize("\r\n"), "Sub A()\r\nEnd Sub\r\n' after\r\n");
}

TEST(CodeModuleTest, HiddenLinesAreNotShown) {
  auto m = ModuleOf(kModule);
  EXPECT_EQ(m->Lines(12, 2), "Private Property Get Value() As Long\r\n    Value = 1");
  EXPECT_EQ(m->Lines(1, 1), "Option Explicit");
  // A variable that happens to be called Attribute is code.
  auto code = ModuleOf("Attribute VB_Name = \"M\"\r\nSub S()\r\nAttribute = 1\r\nEnd Sub\r\n");
  EXPECT_EQ(code->CountOfLines(), 3);
}

TEST(CodeModuleTest, MissingNameOrKindRaises35) {
  auto m = ModuleOf(kModule);
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcStartLine("First", vbext_pk_Get); }), 35);
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcBodyLine("Value", vbext_pk_Proc); }), 35);
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcCountLines("Nowhere", vbext_pk_Proc); }), 35);
  // A Declare and an Event are declarations, not procedures.
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcStartLine("GetTickCount", vbext_pk_Proc); }), 35);
}

TEST(CodeModuleTest, ModuleWithoutProceduresIsAllDeclarations) {
  auto m = ModuleOf(
      "Option Explicit\r\n"
      "Public Event Changed(ByVal x As Long)\r\n"
      "Public Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)\r\n"
      "' the end\r\n"
      "\r\n");
  EXPECT_EQ(m->CountOfLines(), 5);
  EXPECT_EQ(m->CountOfDeclarationLines(), 5);
  vbext_ProcKind kind = vbext_pk_Get;
  EXPECT_EQ(m->ProcOfLine(5, kind), "");
  EXPECT_EQ(kind, vbext_pk_Proc);

  auto empty = ModuleOf("Attribute VB_Name = \"Empty\"\r\n");
  EXPECT_EQ(empty->CountOfLines(), 0);
  EXPECT_EQ(empty->CountOfDeclarationLines(), 0);
  EXPECT_EQ(empty->Lines(1, 5), "");
  // The caret of an empty pane stands on line 1, in the declarations.
  kind = vbext_pk_Get;
  EXPECT_EQ(empty->ProcOfLine(1, kind), "");
  EXPECT_EQ(kind, vbext_pk_Proc);
  EXPECT_EQ(ErrorNumberOf([&] { empty->ProcOfLine(2, kind); }), 9);
}

TEST(CodeModuleTest, InsertLinesSplitsAtEveryKindOfBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"\n\n\n", {"", "", ""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb\r", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    auto m = ModuleOf("Attribute VB_Name = \"M\"\r\nfirst\r\nlast\r\n");
    m->InsertLines(2, c.text);
    ASSERT_EQ(m->CountOfLines(), static_cast<int32_t>(2 + c.lines.size()));
    EXPECT_EQ(m->Lines(1, 1), "first");
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(m->Lines(static_cast<int32_t>(2 + i), 1), c.lines[i]);
    EXPECT_EQ(m->Lines(m->CountOfLines(), 1), "last");
  }
}

TEST(CodeModuleTest, LineArgumentsOutsideTheModuleRaise) {
  auto m = ModuleOf("Attribute VB_Name = \"M\"\r\na\r\nb\r\n");
  m->InsertLines(3, "end");  // after the last line
  EXPECT_EQ(m->Lines(1, 99), "a\r\nb\r\nend");
  EXPECT_EQ(m->Lines(4, 1), "");
  EXPECT_EQ(m->Lines(2, 0), "");

  EXPECT_EQ(ErrorNumberOf([&] { m->InsertLines(0, "x"); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { m->InsertLines(5, "x"); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { m->Lines(0, 1); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { m->Lines(5, 1); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { m->Lines(1, -1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { m->DeleteLines(3, 2); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { m->DeleteLines(1, -1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { m->ReplaceLine(4, "x"); }), 9);
  vbext_ProcKind kind;
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcOfLine(4, kind); }), 9);
  EXPECT_EQ(m->CountOfLines(), 3);  // nothing changed by the failures
}

TEST(CodeModuleTest, EditsMoveTheProcedures) {
  auto m = ModuleOf(kModule);
  m->InsertLines(9, "    ' new\r\n    ' lines");
  EXPECT_EQ(m->ProcCountLines("First", vbext_pk_Proc), 7);
  EXPECT_EQ(m->ProcBodyLine("Value", vbext_pk_Get), 14);
  m->DeleteLines(1, 5);
  EXPECT_EQ(m->CountOfDeclarationLines(), 0);
  EXPECT_EQ(m->ProcStartLine("First", vbext_pk_Proc), 1);
  m->ReplaceLine(3, "Public Sub Renamed()");
  EXPECT_EQ(m->ProcBodyLine("Renamed", vbext_pk_Proc), 3);
  EXPECT_EQ(ErrorNumberOf([&] { m->ProcBodyLine("First", vbext_pk_Proc); }), 35);
}

TEST(CodeModuleTest, MemberAttributesSurviveEditsOfTheirProcedure) {
  auto m = ModuleOf(kModule);
  const std::string attribute = "Attribute Value.VB_UserMemId = 0\r\n";
  auto text = m->Serialize("\r\n");
  EXPECT_NE(text.find("Private Property Get Value() As Long\r\n" + attribute), std::string::npos);

  // Formatting the whole procedure anew keeps its attribute after the declaration.
  auto body = m->Lines(12, 3);
  m->DeleteLines(12, 3);
  m->InsertLines(12, body);
  m->InsertLines(13, "    ' added below the declaration");
  text = m->Serialize("\r\n");
  EXPECT_NE(text.find("Private Property Get Value() As Long\r\n" + attribute +
                      "    ' added below the declaration\r\n"),
            std::string::npos)
      << text;

  // Deleting the member deletes its attribute.
  m->DeleteLines(m->ProcBodyLine("Value", vbext_pk_Get), 4);
  m->DeleteLines(m->ProcBodyLine("Value", vbext_pk_Let), 2);
  m->DeleteLines(m->ProcBodyLine("Value", vbext_pk_Set), 2);
  EXPECT_EQ(m->Serialize("\r\n").find("VB_UserMemId"), std::string::npos);
}

// Attribute lines of every kind of declaration: variables (one of two in a statement), an
// event, a Property Get after its Let, a function declared twice under #If (the second copy
// continued), a Sub whose End follows at once.
constexpr std::string_view kAttributed =
    "Option Explicit\r\n"
    "Public Caption As String, Count As Long\r\n"
    "Attribute Count.VB_VarUserMemId = 0\r\n"
    "Private WithEvents mTimer As Timer\r\n"
    "Attribute mTimer.VB_VarHelpID = -1\r\n"
    "Public Event Changed(ByVal what As String)\r\n"
    "Attribute Changed.VB_Description = \"Raised after a change\"\r\n"
    "\r\n"
    "Public Property Let Value(ByVal v As Long)\r\n"
    "    mValue = v\r\n"
    "End Property\r\n"
    "Public Property Get Value() As Long\r\n"
    "Attribute Value.VB_Description = \"The value\"\r\n"
    "Attribute  Value.VB_UserMemId=0\r\n"
    "    Value = mValue\r\n"
    "End Property\r\n"
    "#If VBA7 Then\r\n"
    "Public Function Handle() As LongPtr\r\n"
    "Attribute Handle.VB_Description = \"64 bits\"\r\n"
    "#Else\r\n"
    "Public Function Handle( _\r\n"
    "    ) As Long\r\n"
    "Attribute Handle.VB_Description = \"32 bits\"\r\n"
    "#End If\r\n"
    "    Handle = 0\r\n"
    "End Function\r\n"
    "Public Sub Refresh()\r\n"
    "Attribute Refresh.VB_UserMemId = -550\r\n"
    "End Sub\r\n";

// Every attribute line comes back after the declaration it followed (member, kind and
// occurrence), byte for byte, however the lines around it are rewritten.
TEST(CodeModuleTest, AttributeLinesFollowTheirDeclarationThroughRewrites) {
  // The file with every code line indented as `indent` says; attribute lines as they were.
  auto file = [](std::string_view indent) {
    std::string out;
    auto lines = vb::Split(kAttributed, "\r\n");
    lines.pop_back();  // after the last line break
    for (const auto& line : lines) {
      bool attribute = line.rfind("Attribute", 0) == 0;
      out += (attribute ? "" : std::string(indent)) + line + "\r\n";
    }
    return out;
  };
  struct Case {
    const char* what;
    std::function<void(CodeModule&)> edit;
    std::string expected;
  };
  const Case cases[] = {
      {"the whole module deleted and inserted again",
       [](CodeModule& m) {
         auto all = m.Lines(1, m.CountOfLines());
         m.DeleteLines(1, m.CountOfLines());
         m.InsertLines(1, all);
       },
       file("")},
      {"each line deleted and inserted again, from the top",
       [](CodeModule& m) {
         for (int32_t i = 1; i <= m.CountOfLines(); ++i) {
           auto line = m.Lines(i, 1);
           m.DeleteLines(i);
           m.InsertLines(i, line);
         }
       },
       file("")},
      {"each procedure deleted and inserted again, from the bottom",
       [](CodeModule& m) {
         for (auto [name, kind] : {std::pair{"Refresh", vbext_pk_Proc},
                                   {"Handle", vbext_pk_Proc},
                                   {"Value", vbext_pk_Get},
                                   {"Value", vbext_pk_Let}}) {
           int32_t start = m.ProcStartLine(name, kind);
           int32_t count = m.ProcCountLines(name, kind);
           auto text = m.Lines(start, count);
           m.DeleteLines(start, count);
           m.InsertLines(start, text);
         }
       },
       file("")},
      {"every line replaced, indented",
       [](CodeModule& m) {
         for (int32_t i = 1; i <= m.CountOfLines(); ++i) m.ReplaceLine(i, "  " + m.Lines(i, 1));
       },
       file("  ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = ModuleOf(kAttributed);
    ASSERT_EQ(m->Serialize("\r\n"), file(""));
    c.edit(*m);
    EXPECT_EQ(m->Serialize("\r\n"), c.expected);
  }
}

// A member's name typed over in its declaration keeps the member: its attribute lines follow it
// under the new name, byte for byte otherwise; the copies under #If and #Else each keep their
// own, and a name already declared below takes its blocks along in order.
TEST(CodeModuleTest, AttributeLinesFollowADeclarationWhoseNameIsEdited) {
  auto m = ModuleOf(kAttributed);
  auto rename = [&](const char* from, const char* to) {
    for (int32_t i = 1; i <= m->CountOfLines(); ++i) {
      const std::string line = m->Lines(i, 1);
      const std::string renamed = vb::Replace(line, from, to);
      if (renamed != line) m->ReplaceLine(i, renamed);
    }
  };
  rename("Handle(", "Handle64(");
  rename("Property Get Value(", "Property Get Amount(");
  rename("Sub Refresh(", "Sub Redraw(");
  std::string expected(kAttributed);
  for (auto [from, to] : {std::pair{"Function Handle(", "Function Handle64("},
                          {"Attribute Handle.", "Attribute Handle64."},
                          {"Get Value(", "Get Amount("},
                          {"Attribute Value.VB_D", "Attribute Amount.VB_D"},
                          {"Attribute  Value.", "Attribute  Amount."},
                          {"Sub Refresh(", "Sub Redraw("},
                          {"Attribute Refresh.", "Attribute Redraw."}})
    expected = vb::Replace(expected, from, to);
  EXPECT_EQ(m->Serialize("\r\n"), expected);

  // Only one copy renamed: each block stays with its own copy, the second under the new name.
  auto twice = ModuleOf(kAttributed);
  twice->ReplaceLine(twice->ProcBodyLine("Handle", vbext_pk_Proc) + 2, "Public Function Other( _");
  const std::string saved = twice->Serialize("\r\n");
  EXPECT_NE(saved.find("Public Function Handle() As LongPtr\r\n"
                       "Attribute Handle.VB_Description = \"64 bits\"\r\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("    ) As Long\r\nAttribute Other.VB_Description = \"32 bits\"\r\n"),
            std::string::npos)
      << saved;

  // A kind of its own: a Property Let edited into a Sub is no rename, and a name changed on a
  // line that declares nothing moves nothing.
  auto other = ModuleOf(kAttributed);
  other->ReplaceLine(other->ProcBodyLine("Value", vbext_pk_Get), "Public Sub Value()");
  EXPECT_EQ(other->Serialize("\r\n").find("Attribute Value.VB_Description"), std::string::npos);
}

TEST(CodeModuleTest, AttributeLinesStayRightAfterADeclarationRewrittenAsSeveralLines) {
  auto m = ModuleOf(
      "Public Function Sum(a As Long, b As Long) As Long\r\n"
      "Attribute Sum.VB_Description = \"Adds\"\r\n"
      "    Sum = a + b\r\n"
      "End Function\r\n");
  m->ReplaceLine(1, "Public Function Sum(a As Long, b As Long) As Long\r\n    ' header");
  EXPECT_EQ(m->Serialize("\r\n"),
            "Public Function Sum(a As Long, b As Long) As Long\r\n"
            "Attribute Sum.VB_Description = \"Adds\"\r\n"
            "    ' header\r\n"
            "    Sum = a + b\r\n"
            "End Function\r\n");
  // Continued over two lines, the declaration ends on the second.
  m->DeleteLines(1);
  m->InsertLines(1, "Public Function Sum(a As Long, _\r\n    b As Long) As Long");
  EXPECT_EQ(m->Serialize("\r\n"),
            "Public Function Sum(a As Long, _\r\n"
            "    b As Long) As Long\r\n"
            "Attribute Sum.VB_Description = \"Adds\"\r\n"
            "    ' header\r\n"
            "    Sum = a + b\r\n"
            "End Function\r\n");
  // Without its declaration the attribute has no place: it goes with the member.
  m->DeleteLines(1, m->CountOfLines());
  m->InsertLines(1, "Public Function Total() As Long\r\nEnd Function");
  EXPECT_EQ(m->Serialize("\r\n"), "Public Function Total() As Long\r\nEnd Function\r\n");
}

TEST(CodeModuleTest, HeaderParsing) {
  struct Case {
    const char* line;
    bool isHeader;
    const char* name;
    vbext_ProcKind kind;
  } cases[] = {
      {"Sub Main()", true, "Main", vbext_pk_Proc},
      {"  private  static  function  F$(x)", true, "F", vbext_pk_Proc},
      {"Public Property Set Obj(o As Object)", true, "Obj", vbext_pk_Set},
      {"Private Declare Sub Sleep Lib \"k\" (ByVal a As Long)", false, "", vbext_pk_Proc},
      {"Public Event Done()", false, "", vbext_pk_Proc},
      {"Subroutine = 1", false, "", vbext_pk_Proc},
      {"' Sub Commented()", false, "", vbext_pk_Proc},
      {"Public Property Value As Long", false, "", vbext_pk_Proc},
  };
  for (const auto& c : cases) {
    std::string name;
    vbext_ProcKind kind = vbext_pk_Proc;
    EXPECT_EQ(ParseProcHeader(c.line, name, kind), c.isHeader) << c.line;
    if (c.isHeader) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(kind, c.kind);
    }
  }
  EXPECT_TRUE(IsProcEnd("End Sub"));
  EXPECT_TRUE(IsProcEnd("  end   function ' done"));
  EXPECT_TRUE(IsProcEnd("100 End Property"));
  EXPECT_FALSE(IsProcEnd("End If"));
  EXPECT_FALSE(IsProcEnd("End"));
  EXPECT_FALSE(IsProcEnd("Ending = 1"));
}

}  // namespace
}  // namespace vbide

namespace vbide {
namespace {

// Everything the index answers, for comparing a module edited step by step with the same text
// read afresh.
std::string Extents(const CodeModule& m) {
  std::string out = "decl " + std::to_string(m.CountOfDeclarationLines()) + "\n";
  std::string last;
  for (int32_t line = 1; line <= m.CountOfLines(); ++line) {
    vbext_ProcKind kind;
    auto name = m.ProcOfLine(line, kind);
    auto key = name + "/" + std::to_string(kind);
    if (name.empty() || key == last) continue;
    last = key;
    out += key;
    // Every copy of a procedure written whole more than once.
    for (int32_t copy = 0; copy < m.ProcCopies(name, kind); ++copy) {
      out += " " + std::to_string(m.ProcStartLine(name, kind, copy)) + " " +
             std::to_string(m.ProcBodyLine(name, kind, copy)) + " " +
             std::to_string(m.ProcCountLines(name, kind, copy));
    }
    out += "\n";
  }
  return out;
}

TEST(CodeModuleTest, EditsKeepTheIndexAsIfTheModuleWereReadAgain) {
  const char* pieces[] = {
      "' note", "", "    x = 1", "Dim y As Long", "    y = 2 _", "End Sub", "Sub P1()",
      "Function P2() As Long", "Rem old", "    Call P1", "Property Get P3()", "End Property",
      // Shapes of real modules: copies of a declaration under #If, a
      // continued declaration, a procedure on one line, a comment that goes
      // on, a label, a numbered End, a copy on one line.
      "#If VBA7 Then", "#Else", "Public Function P4(ByVal h As LongPtr) As LongPtr",
      "Private Sub P5( _", "Public Function One() As Long: One = 1: End Function", "' goes on _",
      "Retry:", "10 End Function", "Public Function P4(ByVal h As Long) As Long",
      "Public Function P4(ByVal h As LongPtr) As LongPtr: P4 = h: End Function",
      // A Type whose member bears a keyword's name, and an Enum.
      "Private Type T", "    Function As String * 12", "End Type", "Public Enum E", "End Enum"};
  std::mt19937 random(testkit::Seed(20261214));
  auto module = std::make_shared<CodeModule>(nullptr);
  module->Load(ParseComponentSource(std::string(kModule)).code);
  for (int step = 0; step < 4000; ++step) {
    int32_t n = module->CountOfLines();
    auto piece = [&] { return std::string(pieces[random() % std::size(pieces)]); };
    switch (random() % 4) {
      case 0:
      case 1: {
        std::string text = piece();
        if (random() % 3 == 0) text += "\r\n" + piece();
        module->InsertLines(static_cast<int32_t>(random() % (n + 1)) + 1, text);
        break;
      }
      case 2:
        if (n > 0) {
          int32_t start = static_cast<int32_t>(random() % n) + 1;
          int32_t count = std::min<int32_t>(n - start + 1, static_cast<int32_t>(random() % 3) + 1);
          module->DeleteLines(start, count);
        }
        break;
      default:
        if (n > 0) module->ReplaceLine(static_cast<int32_t>(random() % n) + 1, piece());
    }
    // Keep the module from growing without end, so that every kind of edit keeps happening.
    if (module->CountOfLines() > 60) module->DeleteLines(1, 20);
    // Several edits may come before the next question.
    if (random() % 3 == 0) continue;
    auto fresh = std::make_shared<CodeModule>(nullptr);
    fresh->Load(module->CopyLines());
    ASSERT_EQ(Extents(*module), Extents(*fresh)) << "step " << step << "\n"
                                                 << module->Lines(1, module->CountOfLines());
  }
}

// The module's lines live in one block of text with a gap at the last edit: whatever the edits
// and wherever they fall, the module reads and saves as a list of lines edited alike.
TEST(CodeModuleTest, TheLinesReadAsAListEditedAlike) {
  struct Line {
    std::string text;
    std::string eol;
  };
  std::mt19937 random(testkit::Seed(20261215));
  const std::string longLine(1023, 'x');
  const char* pieces[] = {"", "x = 1", "' comment _", "Sub P()", "End Sub", "\t10 y = 2", "é ü"};
  auto piece = [&] {
    return random() % 40 == 0 ? longLine : std::string(pieces[random() % std::size(pieces)]);
  };
  const char* breaks[] = {"\r\n", "\n", "\r"};
  // Read from a block of its own size, and from one with room to spare (as a file is read),
  // which the lines grow into before they need a larger one.
  for (const size_t room : {size_t{0}, size_t{1} << 16}) {
    std::string source = "a\nb\r\nc";
    source.reserve(room);
    auto module = std::make_shared<CodeModule>(nullptr);
    module->Load(ParseComponentSource(std::move(source)).code);
    std::vector<Line> model = {{"a", "\n"}, {"b", "\r\n"}, {"c", ""}};
    const std::string newBreak = "\n";  // the first line's
    bool emptiedUnbroken = false;
    for (int step = 0; step < 3000; ++step) {
      const auto n = static_cast<int32_t>(model.size());
      // One to four lines joined by any break, sometimes with a break after the last.
      std::vector<std::string> lines(random() % 4 + 1);
      std::string text;
      // A lone CR right before a lone LF would read as one CR LF.
      auto lineBreak = [&] {
        const char* b = breaks[random() % 3];
        return !text.empty() && text.back() == '\r' && b[0] == '\n' ? "\r" : b;
      };
      for (size_t k = 0; k < lines.size(); ++k) {
        lines[k] = piece();
        if (k > 0) text += lineBreak();
        text += lines[k];
      }
      // A final break adds no line: an empty last line needs one after it.
      if (lines.back().empty() || random() % 4 == 0) text += lineBreak();
      switch (random() % 3) {
        case 0: {
          const auto at = static_cast<int32_t>(random() % (n + 1));
          module->InsertLines(at + 1, text);
          // Lines added after a last line without a break: the new last line has none.
          const bool unbrokenEnd = at == n && (n > 0 ? model.back().eol.empty() : emptiedUnbroken);
          if (unbrokenEnd && n > 0) model.back().eol = newBreak;
          for (size_t k = 0; k < lines.size(); ++k)
            model.insert(model.begin() + at + static_cast<std::ptrdiff_t>(k), {lines[k], newBreak});
          if (unbrokenEnd) model.back().eol.clear();
          break;
        }
        case 1:
          if (n > 0) {
            const auto at = static_cast<int32_t>(random() % n);
            const int32_t count = std::min<int32_t>(n - at, static_cast<int32_t>(random() % 5) + 1);
            module->DeleteLines(at + 1, count);
            // Taken from the end of a file without a final break, the lines leave it without one.
            if (at + count == n && model.back().eol.empty()) {
              if (at > 0) model[at - 1].eol.clear();
              emptiedUnbroken = emptiedUnbroken || at == 0;
            }
            model.erase(model.begin() + at, model.begin() + at + count);
          }
          break;
        default:
          if (n > 0) {
            const auto at = static_cast<size_t>(random() % n);
            module->ReplaceLine(static_cast<int32_t>(at) + 1, text);
            const std::string eol = model[at].eol;
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            for (size_t k = 0; k < lines.size(); ++k)
              model.insert(model.begin() + static_cast<std::ptrdiff_t>(at + k),
                           {lines[k], k + 1 == lines.size() ? eol : newBreak});
          }
      }
      if (model.size() > 200) {
        module->DeleteLines(1, 100);
        model.erase(model.begin(), model.begin() + 100);
      }
      ASSERT_EQ(module->CountOfLines(), static_cast<int32_t>(model.size()))
          << "room " << room << ", step " << step;
      if (step % 7 != 0) continue;
      std::string joined, saved;
      for (size_t k = 0; k < model.size(); ++k) {
        joined += (k > 0 ? "\r\n" : "") + model[k].text;
        saved +=
            model[k].text + (model[k].eol.empty() && k + 1 < model.size() ? "\r\n" : model[k].eol);
      }
      ASSERT_EQ(module->Lines(1, module->CountOfLines()), joined)
          << "room " << room << ", step " << step;
      ASSERT_EQ(module->Serialize("\r\n"), saved) << "room " << room << ", step " << step;
    }
  }
}

// An engine hands a stretch of a module its new text whole: the module comes out as DeleteLines
// and then InsertLines leave it, in its lines and their breaks, the attribute lines of the lines
// replaced, its procedures, a file's end without a final break, the caret of its pane, and the
// errors of a stretch that is not there.
TEST(CodeModuleTest, ReplacingLinesLeavesTheModuleAsDeletingAndInsertingThem) {
  const char* pieces[] = {"",
                          "    x = 1",
                          "' note _",
                          "Public Property Get Value() As Long",
                          "End Property",
                          "Public Function Handle( _",
                          "    ) As Long",
                          "#Else",
                          "Public Sub Refresh()",
                          "End Sub",
                          "Public Caption As String, Count As Long",
                          "10 End Function"};
  const char* breaks[] = {"\r\n", "\n", "\r"};
  std::mt19937 random(testkit::Seed(20270115));
  const std::string unbroken = "Option Explicit\nSub A()\n    x = 1\nEnd Sub";
  for (const std::string_view source : {kAttributed, kModule, std::string_view(unbroken)}) {
    auto replaced = ModuleOf(source);
    auto twin = ModuleOf(source);
    for (int step = 0; step < 1500; ++step) {
      const int32_t n = replaced->CountOfLines();
      std::string text;
      for (int k = static_cast<int>(random() % 3); k >= 0; --k) {
        text += pieces[random() % std::size(pieces)];
        if (k > 0 || random() % 4 == 0) text += breaks[random() % std::size(breaks)];
      }
      // Now and then a stretch that is not there: a line before the first or after the last, a
      // count below 0 or past the end.
      const int32_t start = static_cast<int32_t>(random() % (n + 2));
      const int32_t count = static_cast<int32_t>(random() % 5) - (random() % 9 == 0 ? 5 : 0);
      const int32_t caret = std::max(1, n - static_cast<int32_t>(random() % 3));
      for (auto* m : {replaced.get(), twin.get()}) m->CodePane()->SetSelection(caret, 1, caret, 1);
      const int32_t error = ErrorNumberOf([&] { replaced->ReplaceLines(start, count, text); });
      const int32_t twinError = ErrorNumberOf([&] {
        twin->DeleteLines(start, count);
        twin->InsertLines(start, text);
      });
      ASSERT_EQ(error, twinError) << "step " << step;
      if (replaced->CountOfLines() > 60) {
        replaced->DeleteLines(1, 20);
        twin->DeleteLines(1, 20);
      }
      int32_t line = 0, column = 0, endLine = 0, endColumn = 0;
      int32_t twinLine = 0, twinColumn = 0, twinEndLine = 0, twinEndColumn = 0;
      replaced->CodePane()->GetSelection(line, column, endLine, endColumn);
      twin->CodePane()->GetSelection(twinLine, twinColumn, twinEndLine, twinEndColumn);
      ASSERT_EQ(line, twinLine) << "step " << step;
      ASSERT_EQ(endLine, twinEndLine) << "step " << step;
      ASSERT_EQ(replaced->Dirty(), twin->Dirty()) << "step " << step;
      if (step % 5 != 0) continue;
      ASSERT_EQ(replaced->Serialize("\r\n"), twin->Serialize("\r\n")) << "step " << step;
      ASSERT_EQ(Extents(*replaced), Extents(*twin)) << "step " << step;
    }
  }
}

// A module read from a block with room to spare (as a file is read) grows into that room where
// lines are added, wherever they go: the lines after them move to the block's end.
TEST(CodeModuleTest, LinesAddedIntoTheRoomOfTheReadBlockKeepTheirOrder) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i)
    lines.push_back("Line" + std::to_string(i) + " = " + std::string(i, 'x'));
  for (const int32_t at : {1, 2, 20, 40, 41}) {
    std::string source;
    for (const auto& line : lines) source += line + "\r\n";
    source.reserve(source.size() + 4096);
    auto module = std::make_shared<CodeModule>(nullptr);
    module->Load(ParseComponentSource(std::move(source)).code);
    std::vector<std::string> expected = lines;
    const std::string added = "Added = 1\r\nAdded = 2";
    module->InsertLines(at, added);
    expected.insert(expected.begin() + (at - 1), {"Added = 1", "Added = 2"});
    // A second insertion, still inside the room, then one past it.
    module->InsertLines(1, "First = 0");
    expected.insert(expected.begin(), "First = 0");
    const std::string wide(5000, 'w');
    module->InsertLines(at + 1, wide);
    expected.insert(expected.begin() + at, wide);
    std::string joined;
    for (size_t k = 0; k < expected.size(); ++k) joined += (k > 0 ? "\r\n" : "") + expected[k];
    EXPECT_EQ(module->Lines(1, module->CountOfLines()), joined) << "added at line " << at;
  }
}

// A module of more than a megabyte that an engine rewrites from the top down, each procedure
// coming back longer (a handler added) or shorter, or deleted, keeps every line in its place
// however its room grows.
TEST(CodeModuleTest, ALargeModuleRewrittenFromTheTopDownKeepsItsLines) {
  constexpr int kProcedures = 6000;
  auto procedure = [](int p) {
    return std::vector<std::string>{"Private Sub P" + std::to_string(p) + "()",
                                    "    x = x + 1 ' count", std::string(200, 'y'), "End Sub"};
  };
  std::string file;
  for (int p = 0; p < kProcedures; ++p)
    for (const auto& line : procedure(p)) file += line + "\r\n";
  auto module = std::make_shared<CodeModule>(nullptr);
  module->Load(ParseComponentSource(file).code);
  ASSERT_GT(file.size(), size_t{1} << 20);
  std::mt19937 random(testkit::Seed(30));
  std::vector<std::string> expected;
  int32_t at = 1;  // where the procedure stands in the module
  for (int p = 0; p < kProcedures; ++p) {
    auto lines = procedure(p);
    switch (random() % 4) {
      case 0:  // shorter: the body goes
        module->DeleteLines(at + 1, 2);
        lines.erase(lines.begin() + 1, lines.begin() + 3);
        break;
      case 1:  // unchanged
        break;
      default: {  // a handler of a few lines before End Sub
        std::string text;
        std::vector<std::string> added;
        for (size_t k = random() % 12 + 1; k > 0; --k) {
          added.push_back("    h" + std::to_string(p) + "_" + std::to_string(k));
          text += added.back() + "\r\n";
        }
        module->InsertLines(at + 3, text);
        lines.insert(lines.begin() + 3, added.begin(), added.end());
      }
    }
    expected.insert(expected.end(), lines.begin(), lines.end());
    at += static_cast<int32_t>(lines.size());
  }
  ASSERT_EQ(module->CountOfLines(), static_cast<int32_t>(expected.size()));
  std::string joined;
  for (size_t k = 0; k < expected.size(); ++k) joined += (k > 0 ? "\r\n" : "") + expected[k];
  EXPECT_EQ(module->Lines(1, module->CountOfLines()), joined);
}

// The attribute blocks ride with their lines through every move of the gap, and a line that
// loses its block and gets one again keeps its text as it was.
TEST(CodeModuleTest, TheLineBufferKeepsEachLinesAttributeBlock) {
  struct Line {
    std::string text;
    std::string hidden;  // empty for none
  };
  std::mt19937 random(testkit::Seed(20261216));
  CodeModule::CodeText code;
  std::vector<Line> model;
  for (int k = 0; k < 20; ++k) {
    model.push_back(
        {"line " + std::to_string(k), k % 3 == 0 ? "Attribute " + std::to_string(k) : ""});
    code.Add(model.back().text, CodeModule::Break::CrLf);
    if (!model.back().hidden.empty()) code.AddHidden(model.back().hidden, {});
  }
  CodeModule::LineBuffer lines;
  lines.Assign(std::move(code));
  for (int step = 0; step < 4000; ++step) {
    const size_t n = model.size();
    const size_t at = n == 0 ? 0 : random() % n;
    switch (random() % 5) {
      case 0: {
        const std::string text = random() % 5 == 0 ? "" : "new " + std::to_string(step);
        lines.Insert(at, text + "\r\n" + text + "\r\n", CodeModule::Break::Lf);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), 2, Line{text, ""});
        break;
      }
      case 1:
        if (n > 0) {
          const size_t count = std::min<size_t>(n - at, random() % 3 + 1);
          lines.Erase(at, count);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                      model.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        break;
      case 2:
        if (n > 0) {
          auto block = lines.TakeHidden(at);
          ASSERT_EQ(block ? block->text : "", model[at].hidden) << "step " << step;
          model[at].hidden.clear();
        }
        break;
      default:
        if (n > 0) {
          auto block = std::make_shared<CodeModule::Attributes>();
          block->text = "Attribute " + std::to_string(step);
          lines.SetHidden(at, block);
          model[at].hidden = block->text;
        }
    }
    ASSERT_EQ(lines.size(), model.size()) << "step " << step;
    for (size_t k = 0; k < model.size(); ++k) {
      ASSERT_EQ(lines[k].text, model[k].text) << "step " << step << " line " << k;
      const auto* hidden = lines.HiddenOf(k);
      ASSERT_EQ(hidden ? hidden->text : "", model[k].hidden) << "step " << step << " line " << k;
    }
    if (model.size() > 80) {
      lines.Erase(0, 40);
      model.erase(model.begin(), model.begin() + 40);
    }
  }
}

// A module file read and written again is the same bytes, whatever mix of line breaks and
// attribute lines it holds.
TEST(CodeModuleTest, AModuleFileReadsAndWritesBackByteForByte) {
  std::mt19937 random(testkit::Seed(20261217));
  const char* pieces[] = {"x = 1",
                          "",
                          "  ' note _",
                          "Sub P()",
                          "End Sub",
                          "Public v As Long",
                          "Attribute P.VB_Description = \"d\"",
                          "Attribute v.VB_VarUserMemId = 0"};
  const char* breaks[] = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 300; ++round) {
    std::string text = "Attribute VB_Name = \"M\"\r\n";
    const int lines = static_cast<int>(random() % 30);
    for (int k = 0; k < lines; ++k) {
      text += pieces[random() % std::size(pieces)];
      // A lone CR before a lone LF would be one break; the last line may have none.
      const char* brk = breaks[random() % 3];
      if (brk[0] == '\n' && !text.empty() && text.back() == '\r') brk = "\r\n";
      if (k + 1 < lines || random() % 2) text += brk;
    }
    auto source = ParseComponentSource(text);
    std::string back;
    for (const auto& line : source.attributes) back += line.text + line.eol;
    auto module = std::make_shared<CodeModule>(nullptr);
    module->Load(std::move(source.code));
    back += module->Serialize("\r\n");
    ASSERT_EQ(back, text) << "round " << round;
  }
}

// A module read with its attribute lines and rewritten in stretches, as the formatter and the
// error-handler engines rewrite it, answers every question about its procedures as the same text
// read afresh; a rewrite that moves only indents gives back its file with every attribute line
// where it stood.
RC_GTEST_PROP(CodeModuleProperties, StretchesRewrittenKeepTheIndexAndTheAttributeLines, ()) {
  namespace shapes = brevanto::testing;
  const shapes::GeneratedModule shape = shapes::ModuleEndingDeclarationsInIf();
  const std::string file = shape.FileText("cShapes");
  auto module = ModuleOf(file);
  const std::vector<std::string> lines = shape.CodeLines();
  RC_ASSERT(static_cast<size_t>(module->CountOfLines()) == lines.size());
  auto joined = [](const std::vector<std::string>& part) {
    std::string text;
    for (const auto& line : part) text += line + "\r\n";
    return text;
  };
  auto stretch = [&](int32_t& start, int32_t& count) {
    const int32_t n = module->CountOfLines();
    start = *rc::gen::inRange(1, n + 1);
    count = *rc::gen::inRange(0, n - start + 2);
  };

  // Blanks put before a line never change what it says.
  if (!lines.empty()) {
    int32_t start = 0, count = 0;
    stretch(start, count);
    std::vector<std::string> moved(lines.begin() + start - 1, lines.begin() + start - 1 + count);
    std::vector<size_t> widths;
    for (auto& line : moved) {
      widths.push_back(static_cast<size_t>(*rc::gen::inRange(0, 5)));
      line.insert(0, widths.back(), ' ');
    }
    if (count > 0) module->ReplaceLines(start, count, joined(moved));
    // The file's lines, attribute lines among them, with the same blanks put before them.
    std::string expected;
    const std::string code = shape.FileCode();
    size_t codeLine = 0;
    std::string_view line, eol;
    vb::code::FileLines all(code);
    while (all.Next(line, eol)) {
      const bool hidden = line.rfind("Attribute ", 0) == 0 && codeLine > 0;
      if (!hidden) {
        if (codeLine + 1 >= static_cast<size_t>(start) &&
            codeLine + 1 < static_cast<size_t>(start + count))
          expected.append(widths[codeLine + 1 - static_cast<size_t>(start)], ' ');
        ++codeLine;
      }
      expected.append(line).append(eol);
    }
    RC_ASSERT(module->Serialize("\r\n") == expected);
  }

  // Other code in the place of a stretch: the module's own lines from elsewhere, some of them
  // left out, or the code of another module.
  const int edits = *rc::gen::inRange(1, 4);
  for (int edit = 0; edit < edits; ++edit) {
    int32_t start = 0, count = 0;
    if (module->CountOfLines() == 0) break;
    stretch(start, count);
    std::vector<std::string> text;
    switch (*rc::gen::inRange(0, 3)) {
      case 0: {
        const auto from = static_cast<size_t>(*rc::gen::inRange<size_t>(0, lines.size()));
        const auto to = static_cast<size_t>(*rc::gen::inRange(from, lines.size() + 1));
        text.assign(lines.begin() + static_cast<std::ptrdiff_t>(from),
                    lines.begin() + static_cast<std::ptrdiff_t>(to));
        break;
      }
      case 1:
        for (int32_t k = start; k < start + count; ++k)
          if (*rc::gen::inRange(0, 3) != 0) text.push_back(module->Lines(k, 1));
        break;
      default:
        text = (*rc::gen::resize(8, rc::gen::exec(shapes::Module))).CodeLines();
    }
    if (count == 0) {
      if (!text.empty()) module->InsertLines(start, joined(text));
    } else {
      module->ReplaceLines(start, count, joined(text));
    }
    // Several edits may come before the next question.
    if (*rc::gen::arbitrary<bool>() && edit + 1 < edits) continue;
    auto fresh = std::make_shared<CodeModule>(nullptr);
    fresh->Load(module->CopyLines());
    RC_ASSERT(Extents(*module) == Extents(*fresh));
    // The file it writes reads back as the same code, and writes itself again unchanged.
    const std::string written = module->Serialize("\r\n");
    const auto back = ModuleOf("Attribute VB_Name = \"cShapes\"\r\n" + written);
    RC_ASSERT(back->Lines(1, back->CountOfLines()) == module->Lines(1, module->CountOfLines()));
    RC_ASSERT(back->Serialize("\r\n") == written);
  }
}

}  // namespace
}  // namespace vbide
