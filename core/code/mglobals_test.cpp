#include "core/code/mglobals.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/user.h"
#include "platform/system/services.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/variant.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"
#include "testing/addin_world.h"
#include "testing/vb_compiles.h"
#include "testing/vb_shapes.h"

namespace brevanto {
namespace {

using testing::CoreTest;

class GlobalsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    mVbe = vbide::VBE::Create();
    mProject = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  }
  void TearDown() override {
    mProject.reset();
    mVbe.reset();
    CoreTest::TearDown();
  }

  vbide::VBComponents& Components() { return mProject->VBComponents(); }
  std::shared_ptr<vbide::VBComponent> AddModule(const std::string& name, const std::string& code) {
    auto component = Components().Add(vbide::vbext_ct_StdModule);
    component->SetName(name);
    if (!code.empty()) component->CodeModule()->InsertLines(1, code);
    return component;
  }
  std::string Code(const std::string& name) {
    auto module = Components().Item(name)->CodeModule();
    return module->Lines(1, module->CountOfLines());
  }
  void Insert(const std::string& name, const std::string& text, int32_t position, int32_t type = 1,
              int32_t caretOffset = 0) {
    mGlobals::InsertTextActiveVbComponent(*mVbe, name, text, position, "", type, caretOffset);
  }
  int32_t CaretLine() {
    int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
    mVbe->ActiveCodePane()->GetSelection(startLine, startColumn, endLine, endColumn);
    EXPECT_EQ(startLine, endLine);
    EXPECT_EQ(startColumn, 1);
    EXPECT_EQ(endColumn, 1);
    return startLine;
  }

  std::shared_ptr<vbide::VBE> mVbe;
  std::shared_ptr<vbide::VBProject> mProject;
};

constexpr const char* kDeclarationsAndOneSub =
    "Option Explicit\r\nPrivate mCount As Long\r\n\r\nPublic Sub Tick()\r\nEnd Sub";

TEST_F(GlobalsTest, TextIsAppendedOrPutAfterTheDeclarations) {
  AddModule("Module1", kDeclarationsAndOneSub);
  Insert("module1", "' header\r\nPublic Sub Added()\r\nEnd Sub\r\n", mGlobals::kAppendAtEnd, 1, 1);
  EXPECT_EQ(Components().Count(), 1);  // found without regard to case
  EXPECT_EQ(Code("Module1"),
            std::string(kDeclarationsAndOneSub) + "\r\n' header\r\nPublic Sub Added()\r\nEnd Sub");
  // The code pane is shown and the caret stands on the declaration line of the new text.
  ASSERT_NE(mVbe->ActiveCodePane(), nullptr);
  EXPECT_EQ(mVbe->ActiveCodePane()->CodeModule(), Components().Item(1)->CodeModule());
  EXPECT_TRUE(mVbe->ActiveCodePane()->IsOpen());
  EXPECT_EQ(CaretLine(), 7);

  Insert("Module1", "Private Enum eState\r\n    Idle\r\nEnd Enum\r\n", mGlobals::kAfterDeclarations,
         1, 0);
  EXPECT_EQ(Components().Item(1)->CodeModule()->Lines(1, 6),
            "Option Explicit\r\nPrivate mCount As Long\r\nPrivate Enum eState\r\n    Idle\r\n"
            "End Enum\r\n");
  EXPECT_EQ(CaretLine(), 3);
}

// A module that ends in a comment continued with " _" would take an appended text's first line
// into the comment: the text goes above the comment, which stays last.
TEST_F(GlobalsTest, TextAppendedToAModuleEndingInAContinuedCommentStaysCode) {
  const std::string text = "Public Sub Added()\r\nEnd Sub";
  const std::pair<const char*, const char*> endings[] = {
      {"' note _", ""},
      {"' note _\r\n  and more _", ""},
      {"' note _\r\n  and more", "' note _\r\n  and more\r\n"},
  };
  int n = 0;
  for (const auto& [ending, stays] : endings) {
    const std::string name = "Module" + std::to_string(++n);
    AddModule(name, std::string(kDeclarationsAndOneSub) + "\r\n" + ending);
    Insert(name, text, mGlobals::kAppendAtEnd);
    const std::string expected =
        *stays ? std::string(kDeclarationsAndOneSub) + "\r\n" + stays + text
               : std::string(kDeclarationsAndOneSub) + "\r\n" + text + "\r\n" + ending;
    EXPECT_EQ(Code(name), expected) << ending;
    EXPECT_EQ(CaretLine(), *stays ? 8 : 6) << ending;
  }
}

TEST_F(GlobalsTest, EmptyModulesAndUnknownPositionCodes) {
  AddModule("mEmpty", "");
  AddModule("mNoDeclarations", "Sub A()\r\nEnd Sub");
  Insert("mEmpty", "Sub B()\r\nEnd Sub", mGlobals::kAppendAtEnd);
  EXPECT_EQ(Code("mEmpty"), "Sub B()\r\nEnd Sub");
  Insert("mNoDeclarations", "Dim x As Long", mGlobals::kAfterDeclarations);
  EXPECT_EQ(Code("mNoDeclarations"), "Dim x As Long\r\nSub A()\r\nEnd Sub");
  Insert("mNoDeclarations", "Dim y As Long", 3);
  EXPECT_EQ(Code("mNoDeclarations"), "Dim x As Long\r\nSub A()\r\nEnd Sub");
}

TEST_F(GlobalsTest, AMissingComponentIsAddedUnderItsNameWithoutBlanks) {
  Insert("New Module", "Sub A()\r\nEnd Sub", 1, vbide::vbext_ct_ClassModule);
  ASSERT_EQ(Components().Count(), 1);
  EXPECT_EQ(Components().Item(1)->Name(), "NewModule");
  EXPECT_EQ(Components().Item(1)->Type(), vbide::vbext_ct_ClassModule);

  // "New Module" still names no component; its blank-free name is taken now, so the second new
  // component keeps the name the IDE gave it and gets the text.
  Insert("New Module", "Sub B()\r\nEnd Sub", 1);
  ASSERT_EQ(Components().Count(), 2);
  EXPECT_EQ(Components().Item(2)->Name(), "Module1");
  EXPECT_EQ(Code("Module1"), "Sub B()\r\nEnd Sub");
  EXPECT_EQ(Code("NewModule"), "Sub A()\r\nEnd Sub");

  AddModule("MyModule", "");
  Insert("My Module", "Sub C()\r\nEnd Sub", 1);
  ASSERT_EQ(Components().Count(), 4);
  EXPECT_EQ(Components().Item(4)->Name(), "Module2");
  EXPECT_EQ(Code("Module2"), "Sub C()\r\nEnd Sub");
  EXPECT_EQ(Components().Item("MyModule")->CodeModule()->CountOfLines(), 0);
}

TEST_F(GlobalsTest, NothingHappensWithoutTextOrProject) {
  Insert("Module1", "", 1);
  EXPECT_EQ(Components().Count(), 0);
  auto idle = vbide::VBE::Create();
  mGlobals::InsertTextActiveVbComponent(*idle, "Module1", "Sub A()\r\nEnd Sub", 1, "", 1, 0);
  EXPECT_EQ(mGlobals::GetProjectComponent(*idle, 2), "");
  EXPECT_EQ(mGlobals::GetProjectComponentType(*idle, 1), "");
  EXPECT_EQ(mGlobals::SelectedVBComponentName(*idle), "");
  EXPECT_FALSE(mGlobals::CheckComponentName(*idle, "Module1"));
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(GlobalsTest, AnIdeRefusalGoesToTheErrorServiceAndAbandonLeavesQuietly) {
  mProject->SetProtection(vbide::vbext_pp_locked);
  forms::TranscriptLog log;
  forms::User::Get().ForForm("frmErrorMessage").Press("btnAbort");
  Insert("New Module", "Sub A()\r\nEnd Sub", 1);
  EXPECT_EQ(Components().Count(), 0);
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
  bool shown = false;
  for (const auto& entry : log.Entries())
    shown |=
        entry.kind == forms::TranscriptEntry::Kind::FormShown && entry.form == "frmErrorMessage";
  EXPECT_TRUE(shown);
}

TEST_F(GlobalsTest, ComponentLists) {
  EXPECT_EQ(mGlobals::GetProjectComponent(*mVbe, 2), "New Module");
  EXPECT_EQ(mGlobals::GetProjectComponent(*mVbe, 1), "All Modules");
  EXPECT_EQ(mGlobals::GetProjectComponent(*mVbe, 0), "");
  Components().Add(vbide::vbext_ct_VBForm);
  AddModule("Module1", "");
  Components().Add(vbide::vbext_ct_ClassModule);
  EXPECT_EQ(mGlobals::GetProjectComponent(*mVbe, 2), "Form1|Module1|Class1|New Module");
  EXPECT_EQ(mGlobals::GetProjectComponent(*mVbe, 1), "All Modules|Form1|Module1|Class1");
  EXPECT_EQ(mGlobals::GetProjectComponent(*mVbe, 0), "Form1|Module1|Class1");
  EXPECT_EQ(mGlobals::GetProjectComponentType(*mVbe, vbide::vbext_ct_ClassModule), "Class1");
  EXPECT_EQ(mGlobals::GetProjectComponentType(*mVbe, vbide::vbext_ct_UserControl), "");

  EXPECT_TRUE(mGlobals::CheckComponentName(*mVbe, "module1"));
  EXPECT_FALSE(mGlobals::CheckComponentName(*mVbe, "Module9"));
  EXPECT_EQ(mGlobals::SelectedVBComponentName(*mVbe), "");
  mVbe->SetSelectedVBComponent(Components().Item("Class1"));
  EXPECT_EQ(mGlobals::SelectedVBComponentName(*mVbe), "Class1");
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(GlobalsTest, GuidHelpWindowClassAndFlags) {
  EXPECT_TRUE(std::regex_match(mGlobals::GUIDGen(),
                               std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")));
  EXPECT_NE(mGlobals::GUIDGen(), mGlobals::GUIDGen());

  sys::ClearJournal();
  mGlobals::RunHelpBrevantmar();
  mGlobals::RunHelpBrevantmar("Create_Enum.htm");
  const auto journal = sys::Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].action, "help");
  EXPECT_EQ(journal[0].target, sys::AppPath() + "\\Brevantix.CHM");
  EXPECT_EQ(journal[0].detail, "Support.htm");
  EXPECT_EQ(journal[1].detail, "Create_Enum.htm");

  EXPECT_EQ(mGlobals::winClass(mVbe->MDIClientHWnd()), "MDIClient");
  EXPECT_EQ(mGlobals::winClass(999999), "");

  EXPECT_FALSE(mGlobals::gProjectExplorerVisible());
  EXPECT_FALSE(mGlobals::gExplorerButtonsEnabled());
  mGlobals::gProjectExplorerVisible(true);
  EXPECT_TRUE(mGlobals::gProjectExplorerVisible());
  EXPECT_FALSE(mGlobals::gExplorerButtonsEnabled());
  mGlobals::gProjectExplorerVisible(false);
}

std::string Joined(const std::vector<std::string>& lines, const std::string& eol) {
  std::string text;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

// A procedure whose name the module takes already goes in under a free name: the procedure's own
// name follows wherever the code means the procedure, and nothing else changes, the line breaks
// of the code included.
RC_GTEST_FIXTURE_PROP(GlobalsTest, AProcedureOfATakenNameGoesInUnderAFreeNameInAnyShape, ()) {
  const testing::GeneratedModule generated = testing::Module();
  const testing::Generated procedure = testing::ProcedureNamingItself();
  const bool taken = *rc::gen::arbitrary<bool>();
  std::string code = generated.Code();
  if (taken) code += "Sub " + procedure.name + "()\r\nEnd Sub\r\n";
  RC_PRE(testkit::CompileProblems(code).empty());
  auto module = AddModule("M", code)->CodeModule();
  std::vector<std::string> lines = procedure.above;
  lines.insert(lines.end(), procedure.lines.begin(), procedure.lines.end());
  const std::string eol = *rc::gen::element<std::string>("\r\n", "\n", "\r");
  const std::string fragment = Joined(testing::NamedAs(lines, procedure.name, procedure.name), eol);

  RC_ASSERT(mGlobals::TakenNames(*module, fragment) ==
            (taken ? std::vector<std::string>{procedure.name} : std::vector<std::string>{}));
  const std::string newName = mGlobals::FreeName(*module, fragment, procedure.name);
  const std::string renamed = mGlobals::RenameDeclared(fragment, procedure.name, newName);
  RC_ASSERT(renamed == Joined(testing::NamedAs(lines, procedure.name, newName), eol));
  RC_LOG() << "module:\n" << code << "\nrenamed:\n" << renamed << "\n";
  RC_ASSERT(mGlobals::TakenNames(*module, renamed).empty());
  module->InsertLines(module->CountOfLines() + 1, renamed);
  RC_ASSERT(testkit::CompileProblems(module->Lines(1, module->CountOfLines())).empty());
}

// A case the property found: a snippet whose lines break at a lone CR (or LF), its declaration
// continued from "Public _", read its jump's label as a name declared outside its procedure, since
// the declarations were read at CR LF alone and the snippet was one line to them.
TEST_F(GlobalsTest, ASnippetOfLoneBreaksDeclaresOnlyItsProcedure) {
  auto module = AddModule("M", "Sub Foo()\r\nEnd Sub\r\n")->CodeModule();
  for (const std::string eol : {"\r", "\n"}) {
    SCOPED_TRACE(eol == "\r" ? "CR" : "LF");
    const std::string fragment =
        Joined({"Public _", "    Property Let Foo(ByVal a As Long)", "5", "    On x GoTo Foo, Foo",
                "Foo::", "End Property", "' after the procedure"},
               eol);
    EXPECT_EQ(mGlobals::TakenNames(*module, fragment), std::vector<std::string>{"Foo"});
    const std::string renamed = mGlobals::RenameDeclared(fragment, "Foo", "Foo1");
    EXPECT_EQ(renamed,
              Joined({"Public _", "    Property Let Foo1(ByVal a As Long)", "5",
                      "    On x GoTo Foo, Foo", "Foo::", "End Property", "' after the procedure"},
                     eol));
    EXPECT_TRUE(mGlobals::TakenNames(*module, renamed).empty());
  }
}

// A declaration of a snippet named like one of the module's names of any kind (a constant, a
// Declare, a variable, an Enum or its member, a Type, a procedure) is taken, unless one of the two
// is a Type and the other no type; under its free name, with the procedure that uses it, it
// takes no name of the module, and below the declarations the module compiles.
RC_GTEST_FIXTURE_PROP(GlobalsTest, ADeclarationOfATakenNameGoesInUnderAFreeName, ()) {
  const testing::GeneratedModule generated = testing::Module();
  const std::string code = generated.Code();
  RC_PRE(testkit::CompileProblems(code).empty());
  auto module = AddModule("M", code)->CodeModule();
  std::vector<std::string> names = generated.members;
  for (const testing::Generated& procedure : generated.procedures) names.push_back(procedure.name);
  names.push_back("Fresh");
  const std::string name = *rc::gen::elementOf(names);
  const int kind = *rc::gen::inRange(0, 5);
  const std::string declaration =
      kind == 0   ? "Private Const " + name + " As Long = 1\r\n"
      : kind == 1 ? "Private Declare Function " + name + " Lib \"kernel32\" () As Long\r\n"
      : kind == 2 ? "Private " + name + " As Long\r\n"
      : kind == 3 ? "Private Enum " + name + "\r\n    zOne = 1\r\nEnd Enum\r\n"
                  : "Private Type " + name + "\r\n    Z As Long\r\nEnd Type\r\n";
  const std::string use =
      kind == 4 ? "    Dim v As " + name + "\r\n" : "    Debug.Print " + name + "\r\n";
  const std::string fragment = declaration + "Sub UseIt()\r\n" + use + "End Sub\r\n";
  const bool types = name == "TPoint" || name == "EKind";
  const bool theModules = name != "Fresh";
  const bool taken = theModules && (kind == 4 ? types : name != "TPoint" || kind == 3);
  RC_ASSERT(mGlobals::TakenNames(*module, fragment) ==
            (taken ? std::vector<std::string>{name} : std::vector<std::string>{}));
  const std::string renamed =
      taken ? mGlobals::RenameDeclared(fragment, name, mGlobals::FreeName(*module, fragment, name))
            : fragment;
  RC_ASSERT(mGlobals::TakenNames(*module, renamed).empty());
  // Nothing else changes; a Declare keeps the name the library knows.
  RC_ASSERT(vb::Replace(vb::Replace(renamed, " Alias \"" + name + "\"", ""), name + "1", name) ==
            fragment);
  module->InsertLines(mGlobals::AfterDeclarationsLine(*module) + 1, renamed);
  RC_LOG() << module->Lines(1, module->CountOfLines());
  // No name more declared twice than before (the generator's sections may repeat a shape).
  RC_ASSERT(testkit::AmbiguousNames(module->Lines(1, module->CountOfLines())).size() ==
            testkit::AmbiguousNames(code).size());
  if (!generated.OpenIf())
    RC_ASSERT(testkit::CompileProblems(module->Lines(1, module->CountOfLines())).empty());
}

// Statements put where TextPlace says never stand between the lines of a continued statement or
// comment, and with the caret anywhere in a procedure's body or on its End line they leave a
// module that compiles. With the caret outside every body (in the declarations section, on a
// declaration or the comments above it, after the last End, on the line after the last line
// break) they go nowhere.
RC_GTEST_FIXTURE_PROP(GlobalsTest, StatementsGoWhereTheBodyTakesThemOrNowhere, ()) {
  const testing::GeneratedModule generated = testing::Module();
  const std::string code = generated.Code();
  RC_PRE(testkit::CompileProblems(code).empty());
  auto module = AddModule("M", code)->CodeModule();
  RC_PRE(module->CountOfLines() > 0);
  // The module's lines (from 1) from each procedure's first body line through its End line.
  std::vector<std::pair<int32_t, int32_t>> bodies;
  int32_t at = static_cast<int32_t>(generated.CodeLines().size() - generated.trailer.size());
  for (auto p = generated.procedures.rbegin(); p != generated.procedures.rend(); ++p) {
    at -= static_cast<int32_t>(p->lines.size());
    if (!p->oneLine) {
      size_t first = p->declarationEnds.back() + 1;
      if (p->lines[first] == "#End If") ++first;
      size_t end = p->lines.size() - 1;
      while (vb::code::Trim(p->lines[end]) != "End " + p->kind) --end;
      bodies.emplace_back(at + 1 + static_cast<int32_t>(first), at + 1 + static_cast<int32_t>(end));
    }
    at -= static_cast<int32_t>(p->above.size());
  }
  // The last lines, and the one after the last line break, drawn often.
  const int32_t count = module->CountOfLines();
  const auto line = *rc::gen::inRange(0, 4) == 0 ? count + *rc::gen::inRange(-1, 2)
                                                 : *rc::gen::inRange<int32_t>(1, count + 2);
  RC_PRE(line >= 1);
  const bool inBody = std::any_of(bodies.begin(), bodies.end(), [&](const auto& body) {
    return body.first <= line && line <= body.second;
  });
  int32_t lastEnd = 0;
  for (const auto& body : bodies) lastEnd = std::max(lastEnd, body.second);
  bool outside = line > count || line <= module->CountOfDeclarationLines();
  if (!outside) {
    vbide::vbext_ProcKind kind{};
    const std::string name = module->ProcOfLine(line, kind);
    outside = name.empty() || line <= module->ProcBodyLine(name, kind) ||
              (lastEnd > 0 && line > lastEnd && !inBody);
  }
  const testing::Generated statements = testing::Statements("Sub", "    ");
  std::string text;
  for (const std::string& statement : statements.lines) text += statement + "\r\n";
  RC_PRE(!mGlobals::DeclaresProcedure(text) && !mGlobals::DeclaresModuleLevel(text));
  const int32_t place = mGlobals::TextPlace(*module, line, text);
  RC_CLASSIFY(inBody, "caret in a body");
  RC_CLASSIFY(outside, "caret outside every body");
  if (mGlobals::HoldsStatements(text)) {
    if (inBody) RC_ASSERT(place >= 1);
    if (outside) RC_ASSERT(place == -1);
  }
  if (place < 0) return;
  const bool cuts = place > 1 && vb::code::IsContinued(module->Lines(place - 1, 1));
  RC_ASSERT(!cuts);
  if (!text.empty()) module->InsertLines(place, text);
  RC_LOG() << "caret on line " << line << ", put in at line " << place << ":\n"
           << module->Lines(1, module->CountOfLines());
  RC_ASSERT(testkit::CompileProblems(module->Lines(1, module->CountOfLines())).empty());
}

// A Dim, Static or Const put into the body of a procedure of any shape (parameters in copies of
// its declaration under #If, declarations continued over lines, the names its Dim and Static
// declare, the name a Function or Property Get gives back through) takes a name the procedure has
// just when TakenLocalNames says so, and under the free name declares nothing twice in its scope.
RC_GTEST_FIXTURE_PROP(GlobalsTest, ADimOfAProceduresOwnNameGoesInUnderAFreeName, ()) {
  const testing::GeneratedModule generated = testing::Module();
  const std::string code = generated.Code();
  RC_PRE(testkit::CompileProblems(code).empty());
  auto module = AddModule("M", code)->CodeModule();
  RC_PRE(module->CountOfLines() > 0);
  std::vector<int32_t> inBodies;
  for (int32_t at = 1; at <= module->CountOfLines(); ++at)
    if (mGlobals::BodyPlace(*module, at) >= 1) inBodies.push_back(at);
  RC_PRE(!inBodies.empty());
  const int32_t line = *rc::gen::elementOf(inBodies);
  const int32_t place = mGlobals::BodyPlace(*module, line);
  vbide::vbext_ProcKind kind{};
  const std::string procedure = module->ProcOfLine(line, kind);
  // The parameters and locals the generated procedures have, their own names, the module's.
  const std::string name = *rc::gen::element<std::string>("a", "H", "o", "x", "n", "Fresh",
                                                          procedure, "mCount", "Value");
  const std::string keyword = *rc::gen::element<std::string>("Dim ", "Static ", "Const ");
  const std::string text = keyword + name + (keyword == "Const " ? " = 1\r\n" : " As Long\r\n");
  const std::vector<std::string> taken = mGlobals::TakenLocalNames(*module, line, text);
  RC_TAG(taken.empty() ? "a free name" : "a name of the procedure's");
  int copies = 0;
  auto duplicates = [&](std::string_view put) {
    auto copy = AddModule("Copy" + std::to_string(++copies), code)->CodeModule();
    copy->InsertLines(place, put);
    RC_LOG() << copy->Lines(1, copy->CountOfLines());
    return testkit::DuplicateLocals(copy->Lines(1, copy->CountOfLines())).size();
  };
  const size_t before = testkit::DuplicateLocals(code).size();
  // Taken: as it stands, it would declare the name a second time.
  RC_ASSERT((duplicates(text) > before) == !taken.empty());
  std::string renamed = text;
  for (const std::string& local : taken)
    renamed = mGlobals::RenameDeclared(renamed, local,
                                       mGlobals::FreeLocalName(*module, line, renamed, local));
  RC_ASSERT(duplicates(renamed) == before);
}

// Whole procedures put where TextPlace says for a caret anywhere leave a module that compiles:
// never inside another procedure, never above a declaration; declarations of every shape, with
// the procedures after them or alone, never below a procedure.
RC_GTEST_FIXTURE_PROP(GlobalsTest, WholeProceduresGoWhereTheModuleStillCompiles, ()) {
  const testing::GeneratedModule generated = testing::ModuleEndingDeclarationsInIf();
  const std::string code = generated.Code();
  RC_PRE(testkit::CompileProblems(code).empty());
  auto module = AddModule("M", code)->CodeModule();
  RC_PRE(module->CountOfLines() > 0);
  const auto line = *rc::gen::inRange<int32_t>(1, module->CountOfLines() + 2);
  std::string text;
  if (*rc::gen::arbitrary<bool>())
    for (const std::string& declared : testing::Declarations().lines)
      if (declared.rfind("Attribute ", 0) != 0) text += declared + "\r\n";
  const bool procedure = text.empty() || *rc::gen::arbitrary<bool>();
  if (procedure) text += "Sub Zed()\r\n    x = 1\r\nEnd Sub\r\n";
  RC_PRE(procedure || mGlobals::DeclaresModuleLevel(text));
  // Declarations, and the procedures after them, as the library puts them in: in two parts where
  // an #If keeps them apart.
  int32_t at = 0;
  if (mGlobals::DeclaresModuleLevel(text)) {
    at = mGlobals::InsertAfterDeclarations(*module, text);
  } else {
    at = mGlobals::TextPlace(*module, line, text);
    module->InsertLines(at, text);
  }
  // Not under an #If either: the procedures are there whatever the platform.
  int32_t depth = 0;
  for (int32_t i = 1; i < at; ++i) {
    const auto directive = vb::code::ReadDirective(module->Lines(i, 1));
    if (directive == vb::code::Directive::If) ++depth;
    if (directive == vb::code::Directive::EndIf) --depth;
  }
  RC_LOG() << "caret on line " << line << ", put in at line " << at << ":\n"
           << module->Lines(1, module->CountOfLines());
  RC_ASSERT(testkit::CompileProblems(module->Lines(1, module->CountOfLines())).empty());
  RC_ASSERT(depth == 0);
}

// In a form's code a control's name is taken as a procedure's is: a second of the name would
// not compile.
TEST_F(GlobalsTest, AControlOfTheFormTakesItsName) {
  auto form = Components().Add(vbide::vbext_ct_VBForm);
  form->SetName("frmMain");
  for (const char* name : {"Refresh", "Refresh1"}) {
    auto control = form->Designer()->VBControls().Add("VB.CommandButton");
    control->Properties().Item("Name").SetValue(vb::Variant(name));
  }
  const auto module = form->CodeModule();
  const std::string fragment = "Sub Refresh()\r\nEnd Sub\r\nSub Redraw()\r\nEnd Sub\r\n";
  EXPECT_EQ(mGlobals::TakenNames(*module, fragment), std::vector<std::string>{"Refresh"});
  EXPECT_EQ(mGlobals::FreeName(*module, fragment, "Refresh"), "Refresh2");
}

// What a snippet declares outside its procedures is asked about as its procedures are when the
// module has the name already, and goes in under a free name with whatever in it names it: a
// Declare keeps the name the library knows in an Alias, a Type or Enum is renamed after As, a
// member of an Enum where the Enum qualifies it. The name of a Type meets only those of types.
TEST_F(GlobalsTest, WhatASnippetDeclaresGoesInUnderAFreeNameWhereTheModuleHasIt) {
  const auto module = AddModule("M",
                                "Option Explicit\r\n"
                                "Private Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)\r\n"
                                "Private Const kMax As Long = 10\r\n"
                                "Private Type TPoint\r\n"
                                "    X As Long\r\n"
                                "End Type\r\n"
                                "Private Enum EKind\r\n"
                                "    kOne = 1\r\n"
                                "End Enum\r\n"
                                "Private mCount As Long\r\n"
                                "Sub Work()\r\n"
                                "End Sub\r\n")
                          ->CodeModule();
  const struct {
    const char* what;
    const char* fragment;
    std::vector<std::string> taken;
    const char* renamed;
  } cases[] = {
      {"a Declare",
       "Private Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)\r\n"
       "Sub Nap()\r\n"
       "    Sleep 10: Call Sleep(20)\r\n"
       "End Sub\r\n",
       {"Sleep"},
       "Private Declare Sub Sleep1 Lib \"kernel32\" Alias \"Sleep\" (ByVal ms As Long)\r\n"
       "Sub Nap()\r\n"
       "    Sleep1 10: Call Sleep1(20)\r\n"
       "End Sub\r\n"},
      {"a Declare continued after its library",
       "Private Declare PtrSafe Sub sleep Lib \"kernel32\" _\r\n"
       "    (ByVal ms As Long)\r\n",
       {"sleep"},
       "Private Declare PtrSafe Sub sleep1 Lib \"kernel32\" Alias \"sleep\" _\r\n"
       "    (ByVal ms As Long)\r\n"},
      {"a Declare with its Alias",
       "Public Declare Function Sleep Lib \"kernel32\" _\r\n"
       "    Alias \"SleepEx\" (ByVal ms As Long, ByVal a As Long) As Long",
       {"Sleep"},
       "Public Declare Function Sleep1 Lib \"kernel32\" _\r\n"
       "    Alias \"SleepEx\" (ByVal ms As Long, ByVal a As Long) As Long"},
      {"a constant",
       "Private Const kMax As Long = 20\r\n"
       "Function Limit() As Long\r\n"
       "    Limit = kMax ' kMax\r\n"
       "End Function\r\n",
       {"kMax"},
       "Private Const kMax1 As Long = 20\r\n"
       "Function Limit() As Long\r\n"
       "    Limit = kMax1 ' kMax\r\n"
       "End Function\r\n"},
      {"a Type",
       "Private Type TPoint\r\n"
       "    X As Long\r\n"
       "End Type\r\n"
       "Sub Place(p As TPoint)\r\n"
       "    Dim q As TPoint\r\n"
       "End Sub\r\n",
       {"TPoint"},
       "Private Type TPoint1\r\n"
       "    X As Long\r\n"
       "End Type\r\n"
       "Sub Place(p As TPoint1)\r\n"
       "    Dim q As TPoint1\r\n"
       "End Sub\r\n"},
      {"an Enum and its member",
       "Public Enum EKind\r\n"
       "    kOne = 1\r\n"
       "    kTwo\r\n"
       "End Enum\r\n"
       "Function First() As EKind\r\n"
       "    First = EKind.kOne + kOne\r\n"
       "End Function\r\n",
       {"EKind", "kOne"},
       "Public Enum EKind1\r\n"
       "    kOne1 = 1\r\n"
       "    kTwo\r\n"
       "End Enum\r\n"
       "Function First() As EKind1\r\n"
       "    First = EKind1.kOne1 + kOne1\r\n"
       "End Function\r\n"},
      {"a variable",
       "Private mCount As Long\r\n"
       "Sub Bump()\r\n"
       "    mCount = mCount + 1\r\n"
       "End Sub\r\n",
       {"mCount"},
       "Private mCount1 As Long\r\n"
       "Sub Bump()\r\n"
       "    mCount1 = mCount1 + 1\r\n"
       "End Sub\r\n"},
      {"a Type named like a variable, a constant named like a Type",
       "Private Type mCount\r\n"
       "    A As Long\r\n"
       "End Type\r\n"
       "Private Const TPoint = 1\r\n",
       {},
       nullptr},
      {"a procedure's own names",
       "Sub Tick()\r\n"
       "    Dim kMax As Long\r\n"
       "    Const mCount = 2\r\n"
       "End Sub\r\n",
       {},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string fragment = c.fragment;
    EXPECT_EQ(mGlobals::TakenNames(*module, fragment), c.taken);
    for (const std::string& name : mGlobals::TakenNames(*module, fragment))
      fragment =
          mGlobals::RenameDeclared(fragment, name, mGlobals::FreeName(*module, fragment, name));
    EXPECT_EQ(fragment, c.renamed ? c.renamed : c.fragment);
    EXPECT_EQ(mGlobals::TakenNames(*module, fragment), std::vector<std::string>{});
  }
}

// A module whose declarations end inside an #If that holds a declaration and a procedure (a
// block for one configuration): no procedure may go above that #If, where, with its condition
// on, a declaration would follow it. Procedures go below its #End If, declarations above the
// #If; a text of both is put in its two parts.
TEST_F(GlobalsTest, ProceduresGoBelowAnIfThatTheDeclarationsEndIn) {
  const std::string debugBlock =
      "Option Explicit\r\n"                      // 1
      "#If DEBUG_ON Then\r\n"                    // 2
      "Private mTrace As Boolean\r\n"            // 3
      "Public Sub Trace(ByVal s As String)\r\n"  // 4
      "    If mTrace Then Debug.Print s\r\n"     // 5
      "End Sub\r\n"                              // 6
      "#End If\r\n"                              // 7
      "Public Sub Main()\r\n"                    // 8
      "    x = 1\r\n"                            // 9
      "End Sub";                                 // 10
  // The #If opens a procedure's copies after a declaration of each platform: below the
  // procedure, whose body follows the #End If.
  const std::string copies =
      "#If Win64 Then\r\n"                                                     // 1
      "Private Declare PtrSafe Function Tick Lib \"kernel32\" () As Long\r\n"  // 2
      "Public Sub Wait(ByVal n As LongPtr)\r\n"                                // 3
      "#Else\r\n"                                                              // 4
      "Private Declare Function Tick Lib \"kernel32\" () As Long\r\n"          // 5
      "Public Sub Wait(ByVal n As Long)\r\n"                                   // 6
      "#End If\r\n"                                                            // 7
      "    x = Tick\r\n"                                                       // 8
      "End Sub";                                                               // 9
  auto debug = AddModule("Debugging", debugBlock)->CodeModule();
  auto platforms = AddModule("Platforms", copies)->CodeModule();
  for (int32_t caret : {1, 2, 3}) EXPECT_EQ(mGlobals::ProceduresPlace(*debug, caret), 8) << caret;
  EXPECT_EQ(mGlobals::ProceduresPlace(*platforms, 1), 10);
  EXPECT_EQ(mGlobals::TextPlace(*debug, 1, "Sub Z()\r\nEnd Sub\r\n"), 8);

  // The property builder's text, after the declarations: the variable above the #If, the
  // property below the #End If, the caret on the property's first line.
  const std::string property =
      "Private mValue As Long\r\n\r\n' Value\r\nPublic Property Get Value() As Long\r\n"
      "    Value = mValue\r\nEnd Property\r\n";
  for (const char* name : {"Debugging", "Platforms"}) {
    SCOPED_TRACE(name);
    Insert(name, property, mGlobals::kAfterDeclarations, 1, 3);
    const std::string code = Code(name);
    EXPECT_EQ(testkit::CompileProblems(code), std::vector<std::string>{}) << code;
    EXPECT_EQ(mVbe->ActiveCodePane()->CodeModule()->Lines(CaretLine(), 1),
              "Public Property Get Value() As Long");
  }
  EXPECT_EQ(
      Code("Debugging"),
      vb::Replace(vb::Replace(debugBlock, "#If DEBUG_ON", "Private mValue As Long\r\n#If DEBUG_ON"),
                  "#End If\r\n",
                  "#End If\r\n\r\n' Value\r\nPublic Property Get Value() As Long\r\n"
                  "    Value = mValue\r\nEnd Property\r\n"));

  // A library text of a Declare and the Function that uses it, put in whole or with the caret in
  // a body: in its two parts, where the module compiles.
  auto again = AddModule("Again", debugBlock)->CodeModule();
  const std::string elapsed =
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
      "\r\n"
      "Public Function ElapsedMs(ByVal StartTick As Long) As Long\r\n"
      "    ElapsedMs = GetTickCount - StartTick\r\n"
      "End Function\r\n";
  EXPECT_EQ(mGlobals::InsertAfterDeclarations(*again, elapsed), 2);
  EXPECT_EQ(testkit::CompileProblems(Code("Again")), std::vector<std::string>{}) << Code("Again");
  EXPECT_EQ(again->Lines(2, 1),
            "Private Declare Function GetTickCount Lib \"kernel32\" () As Long");
  EXPECT_EQ(again->Lines(8, 3),
            "#End If\r\n\r\nPublic Function ElapsedMs(ByVal StartTick As Long) As Long");
}

// Where whole procedures go: below the End of the procedure whose declaration or body holds the
// caret (a declaration continued over lines among them); below the declarations for a caret in
// them; at the caret above a declaration, between procedures and after the last.
TEST_F(GlobalsTest, WholeProceduresGoBelowTheProcedureOfTheCaret) {
  auto module = AddModule("M",
                          "Option Explicit\r\n"
                          "Private y As Long\r\n"
                          "Sub A(ByVal n As Long, _\r\n"
                          "      ByVal m As Long)\r\n"
                          "    x = n + m\r\n"
                          "End Sub\r\n"
                          "' B\r\n"
                          "Sub B(): x = 1: End Sub\r\n"
                          "\r\n")
                    ->CodeModule();
  // The caret's line and where the procedures go.
  const std::pair<int32_t, int32_t> cases[] = {{1, 3}, {2, 3}, {3, 3}, {4, 7}, {5, 7},
                                               {6, 7}, {7, 7}, {8, 8}, {9, 9}, {10, 10}};
  for (const auto& [caret, at] : cases)
    EXPECT_EQ(mGlobals::ProceduresPlace(*module, caret), at) << "caret on line " << caret;

  // A procedure written for each platform: below the #End If, not into one platform's branch; from
  // a caret between the copies, above the #If or below the #End If, whichever is nearer.
  auto copies = AddModule("Copies",
                          "Option Explicit\r\n"
                          "#If Win64 Then\r\n"
                          "Sub T()\r\n"
                          "    x = 1\r\n"
                          "End Sub\r\n"
                          "#Else\r\n"
                          "Sub T()\r\n"
                          "    x = 2\r\n"
                          "End Sub\r\n"
                          "#End If\r\n"
                          "' after\r\n")
                    ->CodeModule();
  const std::pair<int32_t, int32_t> copyCases[] = {{3, 2},  {4, 11}, {5, 11},  {6, 2},
                                                   {7, 11}, {8, 11}, {10, 11}, {11, 11}};
  for (const auto& [caret, at] : copyCases)
    EXPECT_EQ(mGlobals::ProceduresPlace(*copies, caret), at) << "caret on line " << caret;
}

// The labels after GoTo, GoSub and Resume go on into the next line only through a " _": a Resume
// alone at the end of a line leaves the next line's first name the procedure's.
TEST(RenameDeclaredTest, ALineEndingInAJumpWithoutALabelEndsItsLabels) {
  const std::pair<const char*, const char*> bodies[] = {
      {"    If Err Then Resume\r\n    Foo = 1\r\n", "    If Err Then Resume\r\n    Foo1 = 1\r\n"},
      {"    Resume\r\n    Foo\r\n", "    Resume\r\n    Foo1\r\n"},
      {"    On Error GoTo _\r\n      Foo\r\n    Foo = 1\r\nFoo:\r\n",
       "    On Error GoTo _\r\n      Foo\r\n    Foo1 = 1\r\nFoo:\r\n"},
  };
  for (const auto& [body, renamed] : bodies) {
    const std::string before = std::string("Function Foo()\r\n") + body + "End Function\r\n";
    const std::string after = std::string("Function Foo1()\r\n") + renamed + "End Function\r\n";
    EXPECT_EQ(mGlobals::RenameDeclared(before, "Foo", "Foo1"), after) << body;
  }
}
}  // namespace
}  // namespace brevanto
