/*
 * Tests the collection class generator and the dialog that writes its output into the project.
 * CollectionClassText is compared line by line with a hand-built module for CPersonS over CPerson.
 * The dialog tests run on a fixture project that starts with modMain and the class CCustomer. They
 * cover how the inputs are filled from the project's class modules and from settings, the order in
 * which OK checks the fields, which modules OK adds and in what order, the removal of the IDE's
 * extra Option Explicit, and rollback when the IDE refuses a step.
 */
#include "builders/frm_class_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/code_text.h"
#include "platform/forms/user.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

// Lines are joined with CRLF and no break after the last one, which matches generated text that
// ends without a line break.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// The body for the collection CPersonS of CPerson with the default prefix.
std::vector<std::string> Body(bool exists) {
  std::vector<std::string> lines = {
      "Option Explicit",
      "",
      "' The private collection object",
      "Private m_ColCPersonS As Collection",
      "",
      "Private Sub Class_Initialize()",
      "    Set m_ColCPersonS = New Collection",
      "End Sub",
      "",
      "' This sub adds a new CPerson item to the collection.",
      "Sub Add(CPersonItem As CPerson, Optional VarKey As Variant)",
      "    'TODO: Initialize the new CPerson item's properties here",
      "    m_ColCPersonS.Add CPersonItem, VarKey",
      "End Sub",
      "",
      "' This sub remove an item from the collection.",
      "Sub Remove(VarIndex As Variant)",
      "    m_ColCPersonS.Remove VarIndex",
      "End Sub",
      "",
      "' This function returns a CPerson item from the collection.",
      "' It's the default method.",
      "Function Item(VarIndex As Variant) As CPerson",
  };
  const std::vector<std::string> item = {"    Set Item = m_ColCPersonS.Item(VarIndex)",
                                         "End Function", ""};
  const std::vector<std::string> guarded = {
      "    Set Item = Nothing",
      "    On Error Resume Next",
      "    Set Item = m_ColCPersonS.Item(VarIndex)",
      "    On Error GoTo 0",
      "End Function",
      "",
      "' This function returns a boolean value indicating whether ",
      "'  the item exists in the collection or not.",
      "Function Exists(VarIndex As Variant) As Boolean",
      "    Dim objTest As CPerson",
      "    Set objTest = Nothing",
      "    If Count > 0 Then",
      "        On Error Resume Next",
      "        Set objTest = Item(VarIndex)",
      "        On Error GoTo 0",
      "    End If",
      "    Exists = Not (objTest Is Nothing)",
      "End Function",
      "",
  };
  // With Exists, Item returns Nothing for a missing key instead of raising an error, and the
  // Exists function, which relies on that, follows right after it.
  const std::vector<std::string>& middle = exists ? guarded : item;
  lines.insert(lines.end(), middle.begin(), middle.end());
  const std::vector<std::string> last = {
      "' This property returns the number of items in the collection.",
      "Property Get Count() As Long",
      "    Count = m_ColCPersonS.Count",
      "End Property",
      "",
      "' This sub remove all items from the collection.",
      "Sub Clear()",
      "    Set m_ColCPersonS = New Collection",
      "End Sub",
      "",
      "' This function CPersonS\"For Each\" enumeration support.",
      "' Must have a -4 DispID.",
      "Function NewEnum() As IUnknown",
      "    Set NewEnum = m_ColCPersonS.[_NewEnum]",
      "End Function",
  };
  lines.insert(lines.end(), last.begin(), last.end());
  return lines;
}

// Takes head by value so each case can prepend its header block to a fresh copy of the body.
std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& body) {
  head.insert(head.end(), body.begin(), body.end());
  return head;
}

// One base spec with prefix "m_Col" and no header is varied per case; a header or description only
// adds a comment block in front of the same body.
TEST(CollectionClassText, WithAndWithoutHeaderAndExists) {
  builders::ClassSpec spec;
  spec.name = "CPersonS";
  spec.baseClass = "CPerson";
  spec.prefix = "m_Col";
  spec.header = false;
  struct Case {
    const char* what;
    builders::ClassSpec spec;
    std::vector<std::string> lines;
    size_t procedures;
  };
  std::vector<Case> cases;
  // The seven procedures are Class_Initialize, Add, Remove, Item, Count, Clear and NewEnum; Exists
  // makes eight.
  cases.push_back({"no header, no Exists", spec, Body(false), 7});
  builders::ClassSpec exists = spec;
  exists.exists = true;
  cases.push_back({"Exists", exists, Body(true), 8});
  builders::ClassSpec described = spec;
  described.description = "People";
  // A description without the header gets its own three-line block, with one space before the
  // colon instead of the header's aligned columns.
  cases.push_back(
      {"a description without the header", described,
       With({"'==========================", "' Description: People", "'--------------------------"},
            Body(false)),
       7});
  builders::ClassSpec header = spec;
  header.header = true;
  header.description = "Collection Class for CPerson";
  // The date and author stay empty because the spec never sets them, but their lines are still
  // written.
  cases.push_back(
      {"the header, author and date switched off", header,
       With({"'==========================", "' Class Module : CPersonS", "' DateTime     : ",
             "' Author       : ", "' Description  : Collection Class for CPerson",
             "'--------------------------"},
            Body(false)),
       7});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = builders::CollectionClassText(c.spec);
    EXPECT_EQ(text, Join(c.lines));
    // The generated text must also read back into the same number of procedures, not only match
    // character by character.
    EXPECT_EQ(testing::ExpectReadAsWritten(text).size(), c.procedures);
  }
}

class FrmClassBuilderTest : public testing::BuilderDialogTest<frmClassBuilder> {
 protected:
  // Renders the current generator output in the preview box and returns it as lines, so tests can
  // index a line of the preview.
  std::vector<std::string> Preview() {
    return PreviewOf(mDialog.RicViewClassBuilder, mDialog.GeneratorTextClass());
  }
};

TEST_F(FrmClassBuilderTest, TheFirstClassModuleGivesTheCollectionNameAndDescription) {
  // Together with the fixture's CCustomer, the project now holds two class modules; only those
  // fill the list, and modExtra (type 1) is left out.
  Component(1, "modExtra", "");
  Component(2, "CPerson", "");
  Open();
  EXPECT_EQ(mDialog.Caption(), "Create Collection Class");
  ASSERT_EQ(mDialog.ComBaseClass.ListCount(), 2);
  EXPECT_EQ(mDialog.ComBaseClass.List(1), "CPerson");
  // List(0) is CCustomer, so loading selects it, and the change handler derives the name from it
  // with the suffix "S", plus the description.
  EXPECT_EQ(mDialog.ComBaseClass.Text(), "CCustomer");
  EXPECT_EQ(mDialog.txtCollectionClassName.Text(), "CCustomerS");
  EXPECT_EQ(mDialog.txtDescription.Text(), "Collection Class for CCustomer");
  EXPECT_EQ(mDialog.chkHeader.Value(), forms::vbChecked);
  EXPECT_EQ(mDialog.chkImplementsPublic.Value(), forms::vbUnchecked);
  EXPECT_EQ(Preview()[1], "' Class Module : CCustomerS");

  // Every keystroke in the base class rewrites both, the person's edits included.
  mDialog.txtCollectionClassName.UserSet("People");
  mDialog.ComBaseClass.UserSet("CPer");
  // The handler replaces the typed "People" with the base class text plus the suffix: "CPer" gives
  // "CPerS".
  EXPECT_EQ(mDialog.txtCollectionClassName.Text(), "CPerS");
  EXPECT_EQ(mDialog.txtDescription.Text(), "Collection Class for CPer");
  mDialog.ComBaseClass.UserChoose("CPerson");
  EXPECT_EQ(mDialog.txtCollectionClassName.Text(), "CPersonS");
}

TEST_F(FrmClassBuilderTest, WithoutClassModulesTheSettingsStay) {
  mProject->VBComponents().Remove(mClass);
  SetOption(options::txtCollectionClassName, "Items");
  SetOption(options::txtDescriptionClass, "All of them");
  SetOption(options::chkHeaderClass, int32_t{0});
  SetOption(options::txtPrefixClass, "mcol");
  SetOption(options::txtPrefixCollectionClassName, "List");
  Open();
  // With no class modules nothing is selected, so the change handler never runs and the stored
  // name and description are kept.
  EXPECT_EQ(mDialog.ComBaseClass.ListCount(), 0);
  EXPECT_EQ(mDialog.ComBaseClass.Text(), "");
  EXPECT_EQ(mDialog.txtCollectionClassName.Text(), "Items");
  EXPECT_EQ(mDialog.txtDescription.Text(), "All of them");
  EXPECT_EQ(Preview()[6], "Private mcolItems As Collection");
  mDialog.ComBaseClass.UserSet("CBook");
  EXPECT_EQ(mDialog.txtCollectionClassName.Text(), "CBookList");

  // The prefix is read at every generation.
  SetOption(options::txtPrefixClass, "m_");
  mDialog.txtDescription.UserSet("Books");
  // The description keystroke refreshes the preview, which now uses "m_" because the prefix is
  // read again at each generation.
  EXPECT_EQ(Preview()[6], "Private m_CBookList As Collection");
}

TEST_F(FrmClassBuilderTest, TheBuildersOwnDefaultsDifferFromTheSettingsDialogs) {
  mProject->VBComponents().Remove(mClass);
  Open();
  // Without stored settings and without a class to derive from, the fields show "Name" and an
  // empty description.
  EXPECT_EQ(mDialog.txtCollectionClassName.Text(), "Name");
  EXPECT_EQ(mDialog.txtDescription.Text(), "");
}

TEST_F(FrmClassBuilderTest, ValidationRunsOverTheNameThenTheBaseClass) {
  Open();
  struct Case {
    const char* name;
    const char* base;
    const char* message;
    forms::Control* focus;
  };
  forms::Control* name = &mDialog.txtCollectionClassName;
  forms::Control* base = &mDialog.ComBaseClass;
  // The case with both fields empty reports the name first, which shows the name is checked before
  // the base class.
  const Case cases[] = {
      {"1Items", "CPerson",
       "Number can not be the first symbol in the name, field: \"Collection Class Name\"", name},
      {"", "", "It is required to fill in the filed: \"Collection Class Name\"", name},
      {"My Items", "CPerson", "Impossible symbols in the field: \"Collection Class Name\"  \"\"",
       name},
      {"Items", "2Person", "Number can not be the first symbol in the name, field: \"Base Class\"",
       base},
      {"Items", "", "It is required to fill in the filed: \"Base Class\"", base},
      {"Items", "C#", "Impossible symbols in the field: \"Base Class\"  \"\"", base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    mDialog.ComBaseClass.UserSet(c.base);
    mDialog.txtCollectionClassName.UserSet(c.name);
    ExpectFieldCheck(
        [&] {
          mDialog.btmOK.UserPress();
          return !mDialog.IsLoaded();
        },
        mDialog.btmHelp, c.message, c.focus);
  }
  // A name that differs from a component only in letter case is taken.
  mDialog.ComBaseClass.UserSet("CPerson");
  mDialog.txtCollectionClassName.UserSet("ccustomer");
  // The duplicate component is reported by a message box that must be answered, and AnswerOk
  // answers it.
  AnswerOk();
  mDialog.btmOK.UserPress();
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"The \"ccustomer\" component already exits in this project."});
  // Only modMain and CCustomer remain: the case-insensitive match stopped OK before any module was
  // added.
  EXPECT_EQ(mProject->VBComponents().Count(), 2);
}

TEST_F(FrmClassBuilderTest, OkAddsTheCollectionAndABaseClassThatIsMissing) {
  Open();
  mDialog.ComBaseClass.UserSet("CPerson");
  // The header starts checked, so this press turns it off.
  mDialog.chkHeader.UserPress();
  mDialog.txtDescription.UserSet("");
  const std::string text = mDialog.GeneratorTextClass();
  mDialog.btmOK.UserPress();
  EXPECT_EQ(mConnect.hides, 1);
  // The collection is added before the base class, so the fourth module is CPerson.
  ASSERT_EQ(mProject->VBComponents().Count(), 4);
  auto collection = mProject->VBComponents().Item(3);
  auto base = mProject->VBComponents().Item(4);
  EXPECT_EQ(collection->Name(), "CPersonS");
  EXPECT_EQ(collection->Type(), vbide::vbext_ct_ClassModule);
  EXPECT_EQ(Code(collection), text);
  EXPECT_EQ(Caret(collection), std::make_pair(1, 1));
  EXPECT_EQ(base->Name(), "CPerson");
  EXPECT_EQ(base->Type(), vbide::vbext_ct_ClassModule);
  // The base class is written as "Option Explicit" plus CRLF; the final break adds no line, so the
  // module holds the single line.
  EXPECT_EQ(Code(base), "Option Explicit");
  EXPECT_TRUE(PlacementSaved("frmClassBuilder"));

  // A base class that exists already adds nothing more: a class, or a form, which is a class
  // too.
  Open();
  mDialog.ComBaseClass.UserSet("CCustomer");
  mDialog.btmOK.UserPress();
  // CCustomer exists, so only CCustomerS is added, making five.
  EXPECT_EQ(mProject->VBComponents().Count(), 5);
  EXPECT_EQ(mProject->VBComponents().Item(5)->Name(), "CCustomerS");
  auto form = Component(vbide::vbext_ct_VBForm, "frmPerson", "Option Explicit");
  Open();
  mDialog.ComBaseClass.UserSet("frmPerson");
  mDialog.btmOK.UserPress();
  // Component adds the form as the sixth module and OK adds only frmPersonS; a form counts as an
  // existing base and is not refused like a standard module.
  EXPECT_EQ(mProject->VBComponents().Count(), 7);
  EXPECT_EQ(mProject->VBComponents().Item(7)->Name(), "frmPersonS");
}

TEST_F(FrmClassBuilderTest, UnderRequireVariableDeclarationTheModulesHoldOneOptionExplicit) {
  // Under this IDE option each new module starts with its own Option Explicit, which
  // AddClassModule must delete.
  mVbe->SetRequireVariableDeclaration(true);
  // Each pass uses new names, because the modules added by the first pass stay in the project.
  for (bool header : {true, false}) {
    Open();
    mDialog.ComBaseClass.UserSet(header ? "CPerson" : "CPlace");
    if (!header) mDialog.chkHeader.UserPress();
    const std::string text = mDialog.GeneratorTextClass();
    mDialog.btmOK.UserPress();
    auto collection = mProject->VBComponents().Item(header ? "CPersonS" : "CPlaceS");
    EXPECT_EQ(Code(collection), text);
    EXPECT_EQ(Caret(collection), std::make_pair(1, 1));
    EXPECT_EQ(collection->CodeModule()->CodePane()->TopLine(), 1);
    EXPECT_EQ(Code(mProject->VBComponents().Item(header ? "CPerson" : "CPlace")),
              "Option Explicit");
  }
}

// The IDE refuses to name a module after the project: the error is reported once, the modules
// this OK added go again, and the dialog stays open for another name.
TEST_F(FrmClassBuilderTest, AStepTheIDEFailsLeavesNothingHalfMade) {
  // The count is taken before the dialog opens, so the rollback can be checked against it.
  const auto before = mProject->VBComponents().Count();
  // The base class's module is added after the collection's; while it is added, the project
  // takes the name the module is to get, so the IDE refuses to give it.
  auto events = mVbe->Events().VBComponentsEvents(mProject);
  int added = 0;
  auto subscription = events->ItemAdded.Connect([&](std::shared_ptr<vbide::VBComponent>) {
    // The first event is the collection CDemoS; on the second, the base class CDemo, the project
    // takes that name.
    if (++added == 2) mProject->SetName("CDemo");
  });
  Open();
  mDialog.ComBaseClass.UserSet("CDemo");
  // The scripted Ignore answers the IDE's error; after OK none of these answers may remain, so the
  // error was shown exactly once.
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  mDialog.btmOK.UserPress();
  EXPECT_EQ(added, 2);
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  // The count is back to where it started because RemoveComponent took away the collection this
  // run added.
  EXPECT_EQ(mProject->VBComponents().Count(), before);
  for (const auto& component : mProject->VBComponents())
    EXPECT_TRUE(component->Name() == "modMain" || component->Name() == "CCustomer")
        << component->Name();
  EXPECT_TRUE(mDialog.Visible());
  EXPECT_EQ(mConnect.hides, 0);
}

TEST_F(FrmClassBuilderTest, CancelAndTheFrameCloseAddNothing) {
  Open();
  mDialog.btmCancel.UserPress();
  Open();
  mDialog.CloseBox();
  // Over both ways of closing, the hide callback is counted once and its flag stays false.
  EXPECT_EQ(mConnect.hides, 1);
  EXPECT_FALSE(mConnect.flag);
  // Only modMain and CCustomer remain: neither Cancel nor the close box added a module.
  EXPECT_EQ(mProject->VBComponents().Count(), 2);
}

}  // namespace
}  // namespace brevanto
