/*
 * Tests the property builder at two levels: builders::PropertyCode on hand-made specs, and the
 * dialog through a fixture that opens it over a project and drives its controls as a user would.
 * The text tests compare the procedures line by line and read the written code back to count its
 * procedures. The dialog tests read the preview, the messages shown, the focus and the module text
 * left after OK or Cancel. Each dialog test sets its options or personal database rows before
 * Open, since loading reads them once.
 */
#include "builders/frm_property_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/code_text.h"
#include "platform/forms/user.h"
#include "platform/vb/strings.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

// The generated text breaks lines with CRLF, so a final CRLF gives a last empty element.
std::vector<std::string> Lines(const std::string& text) {
  return vb::Split(text, "\r\n");
}

// The spec each text case starts from; get, letSet and header keep the spec's own defaults, which
// the "Get and Set" case expects to be all on.
builders::PropertySpec Visible() {
  builders::PropertySpec spec;
  spec.accessibility = "Public";
  spec.name = "Visible";
  spec.valueType = "Boolean";
  spec.memberVariable = "bln";
  spec.parameter = "bln";
  spec.date = testing::kPinnedDate;
  return spec;
}

// The six lines written above each procedure when the header is on; only the second line differs
// between a Get, a Let and a Set.
const std::vector<std::string> kHeader = {
    "'==========================", "' PLACE : Visible", "' DateTime     : 3/14/2026 9:26:53 AM",
    "' Author       : ",           "' Description  : ", "'--------------------------"};

std::vector<std::string> HeaderFor(const char* label) {
  std::vector<std::string> lines = kHeader;
  lines[1] = std::string("' ") + label + " : Visible";
  return lines;
}

struct PropertyCase {
  const char* what;
  builders::PropertySpec spec;
  std::vector<std::string> procedures;  // the declaration is checked apart
};

TEST(PropertyText, GetLetAndSetCombinations) {
  std::vector<PropertyCase> cases;
  // Joins the header blocks and procedure lines of one case into the single line list the split
  // procedure text should equal.
  auto add = [&](const char* what, builders::PropertySpec spec,
                 std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    cases.push_back({what, std::move(spec), lines});
  };

  // The worked example: Get and Set, both assigning with Set, even for a value type.
  add("Get and Set", Visible(),
      {HeaderFor("Property Get"),
       {"Public Property Get Visible() As Boolean", "    Set Visible = blnVisible", "End Property",
        ""},
       HeaderFor("Property Set"),
       {"Public Property Set Visible(ByVal bln As Boolean)", "    Set blnVisible = bln",
        "End Property", "", ""}});

  builders::PropertySpec let = Visible();
  let.letSet = false;
  add("Get and Let", let,
      {HeaderFor("Property Get"),
       {"Public Property Get Visible() As Boolean", "    Visible = blnVisible", "End Property", ""},
       HeaderFor("Property Let"),
       {"Public Property Let Visible(ByVal bln As Boolean)", "    blnVisible = bln", "End Property",
        "", ""}});

  // Built from the Let spec, so it writes a Let alone; with no accessibility, Static opens the
  // declaration.
  builders::PropertySpec letOnly = let;
  letOnly.get = false;
  letOnly.header = false;
  letOnly.accessibility = "";
  letOnly.statik = "Static";
  add("Let alone, no header, Static without accessibility", letOnly,
      {{"Static Property Let Visible(ByVal bln As Boolean)", "    blnVisible = bln", "End Property",
        "", ""}});

  // Without the header, a description still gets its own three-line block, and its "Procedure
  // :" label becomes the procedure's kind.
  builders::PropertySpec described = Visible();
  described.header = false;
  described.get = false;
  described.description = "Shown or not; Procedure    : kept";
  described.memberVariable = "m_";
  add("a description without the header", described,
      {{"'==========================", "' Description  : Shown or not; Property Set : kept",
        "'--------------------------", "Public Property Set Visible(ByVal bln As Boolean)",
        "    Set m_Visible = bln", "End Property", "", ""}});

  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const builders::PropertyText text = builders::PropertyCode(c.spec);
    // The declaration is the member variable, named by the prefix and the property name together,
    // followed by one empty line.
    EXPECT_EQ(text.declaration, "Private " + c.spec.memberVariable + "Visible As Boolean\r\n\r\n");
    EXPECT_EQ(Lines(text.procedures), c.procedures);
    const auto procedures = testing::ExpectReadAsWritten(text.declaration + text.procedures);
    // Reading the written text back must find the Get only when asked, beside the one writer.
    EXPECT_EQ(procedures.size(), c.spec.get ? 2u : 1u);
  }
}

class FrmPropertyBuilderTest : public testing::BuilderDialogTest<frmPropertyBuilder> {
 protected:
  std::vector<std::string> Preview() {
    const builders::PropertyText text = mDialog.GeneratorTextProperty();
    return PreviewOf(mDialog.RicViewPropertyBuilder, text.declaration + text.procedures);
  }
};

// With defaults the preview has 23 lines: 2 of declaration, then for each procedure 6 header
// lines, 3 of code and 1 empty, plus 1 more empty line at the end; so the Get's body is at index 9
// and the Set's declaration at 18.
TEST_F(FrmPropertyBuilderTest, OpensWithTheDefaultsAndTheTypesPrefix) {
  Open();
  EXPECT_EQ(mDialog.Caption(), "Property Builder");
  EXPECT_EQ(mDialog.ComAccessibility.Text(), "Public");
  EXPECT_EQ(mDialog.ComStatic.Text(), "");
  EXPECT_EQ(mDialog.ComValueType.Text(), "Boolean");
  EXPECT_EQ(mDialog.ComValueType.ListCount(), 12);
  EXPECT_EQ(mDialog.txtMemberVariable.Text(), "bln");
  EXPECT_EQ(mDialog.txtDescription.Text(), "");
  for (auto* box : {&mDialog.chkGet, &mDialog.chkLetSet, &mDialog.chkHeader})
    EXPECT_EQ(box->Value(), forms::vbChecked) << box->Name();
  EXPECT_EQ(mDialog.ComModule.Text(), "modMain");
  std::vector<std::string> preview = Preview();
  ASSERT_EQ(preview.size(), 23u);
  EXPECT_EQ(preview[0], "Private blnName As Boolean");
  EXPECT_EQ(preview[3], "' Property Get : Name");
  EXPECT_EQ(preview[9], "    Set Name = blnName");
  EXPECT_EQ(preview[18], "Public Property Set Name(ByVal bln As Boolean)");
}

// Stored values differing only in case, "STATIC" and "long", still choose the list entries
// "Static" and "Long".
TEST_F(FrmPropertyBuilderTest, TheSettingsGiveTheDefaults) {
  SetOption(options::ComStaticProperty, "STATIC");
  SetOption(options::ComAccessibilityProperty, "");
  SetOption(options::ComValueTipeProperty, "long");
  SetOption(options::chkGet, int32_t{0});
  SetOption(options::chkLetSet, int32_t{0});
  SetOption(options::txtDescriptionProperty, "How many.");
  SetOption(options::chkHeaderProperty, int32_t{0});
  Open();
  // Editing the name takes the chosen type's prefix, so the member variable becomes "lng".
  mDialog.txtName.UserSet("Count");
  EXPECT_EQ(Preview(),
            (std::vector<std::string>{"Private lngCount As Long", "", "'==========================",
                                      "' Description  : How many.", "'--------------------------",
                                      "Static Property Let Count(ByVal lng As Long)",
                                      "    lngCount = lng", "End Property", "", ""}));
}

TEST_F(FrmPropertyBuilderTest, ATypeOrANameEditResetsTheMemberPrefix) {
  SetOption(options::ComValueTipeProperty, "Decimal");  // not a type: the default is taken
  Open();
  EXPECT_EQ(mDialog.ComValueType.Text(), "Boolean");
  // A prefix typed by hand holds until a type or name edit.
  mDialog.txtMemberVariable.UserSet("m_");
  EXPECT_EQ(Preview()[0], "Private m_Name As Boolean");
  mDialog.ComValueType.UserChoose("String");
  EXPECT_EQ(mDialog.txtMemberVariable.Text(), "str");
  mDialog.txtMemberVariable.UserSet("m_");
  // Any name edit throws away a typed prefix and takes the type's again.
  mDialog.txtName.UserSet("Title");
  EXPECT_EQ(mDialog.txtMemberVariable.Text(), "str");
  EXPECT_EQ(Preview()[0], "Private strTitle As String");
}

TEST_F(FrmPropertyBuilderTest, ValidationNamesTheFieldAndMovesTheFocus) {
  // A row with no prefix: its Null prefix reads as "", which the value type check refuses.
  PersonalSql("INSERT INTO MemberType (Name) VALUES ('Decimal')");
  Open();
  struct Case {
    const char* name;
    const char* member;
    const char* type;
    const char* message;
    forms::Control* focus;
  };
  forms::Control* name = &mDialog.txtName;
  forms::Control* member = &mDialog.txtMemberVariable;
  forms::Control* type = &mDialog.ComValueType;
  // Listed in the order the checks run: name first, then the member variable, then the value type.
  const Case cases[] = {
      {"1 x", "", "Long", "Number can not be the first symbol in the name, field: \"Name\"", name},
      {"", "", "Long", "It is required to fill in the filed: \"Name\"", name},
      {"a(b", "", "Long", "Impossible symbols in the field: \"Name\"  \"\"", name},
      {"Size", "9", "Long",
       "Number can not be the first symbol in the name, field: \"Member Variable\"", member},
      {"Size", "", "Long", "It is required to fill in the filed: \"Member Variable\"", member},
      {"Size", "m.", "Long", "", nullptr},
      {"Size", "m!", "Long", "Impossible symbols in the field: \"Member Variable\"  \"\"", member},
      // A type without a prefix would leave the parameter without a name.
      {"Size", "m_", "Decimal", "It is required to fill in the filed: \"Value Type\"", type},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The member variable is set last, since choosing a type or editing the name overwrites it
    // with the type's prefix.
    mDialog.ComValueType.UserChoose(c.type);
    mDialog.txtName.UserSet(c.name);
    mDialog.txtMemberVariable.UserSet(c.member);
    ExpectFieldCheck([&] { return mDialog.CheckField(); }, mDialog.btmHelp, c.message, c.focus);
  }
}

TEST_F(FrmPropertyBuilderTest, WithoutMemberTypesTheListIsEmptyAndOkAsksForAType) {
  // With the table empty, loading leaves the type list empty and no prefix is ever taken, so the
  // member box keeps its initial text.
  PersonalSql("DELETE FROM MemberType");
  Open();
  EXPECT_EQ(mDialog.ComValueType.ListCount(), 0);
  EXPECT_EQ(mDialog.txtMemberVariable.Text(), "MemberVariable");
  EXPECT_TRUE(TakeBoxes().empty());
  AnswerOk();
  mDialog.btmOK.UserPress();
  // Name and member variable pass as they stand; the refusal comes from the value type step, and
  // the dialog stays open.
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"It is required to fill in the filed: \"Value Type\""});
  EXPECT_TRUE(mDialog.IsLoaded());
  // The refusal is a message only: nothing is left on the error handler's call stack.
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(FrmPropertyBuilderTest, OkInsertsAfterTheDeclarationsWithTheCaretOnTheFirstProcedure) {
  struct Case {
    bool header, get;
    int32_t caretLine;  // in modMain
    const char* lineThere;
  };
  const Case cases[] = {
      {true, true, 11, "Public Property Get Visible() As Boolean"},
      {true, false, 11, "Public Property Set Visible(ByVal bln As Boolean)"},
      {false, true, 3, "Private blnVisible As Boolean"},
  };
  for (const Case& c : cases) {
    // The module is reset for each case, so every caret line counts from the same text.
    mModule->CodeModule()->DeleteLines(1, mModule->CodeModule()->CountOfLines());
    mModule->CodeModule()->InsertLines(
        1, "Option Explicit\r\nPrivate mCount As Long\r\n\r\nPublic Sub Main()\r\nEnd Sub");
    Open();
    mDialog.txtName.UserSet("Visible");
    mDialog.chkHeader.SetValue(c.header ? forms::vbChecked : forms::vbUnchecked);
    mDialog.chkGet.SetValue(c.get ? forms::vbChecked : forms::vbUnchecked);
    // Taken before OK, which closes the dialog, to compare with what was inserted.
    const builders::PropertyText text = mDialog.GeneratorTextProperty();
    mDialog.btmOK.UserPress();
    EXPECT_FALSE(mDialog.IsLoaded());
    const std::vector<std::string> lines = CodeLines(mModule);
    EXPECT_EQ(Code(mModule), "Option Explicit\r\nPrivate mCount As Long\r\n" + text.declaration +
                                 text.procedures + "\r\nPublic Sub Main()\r\nEnd Sub");
    EXPECT_EQ(Caret(mModule), std::make_pair(c.caretLine, 1));
    EXPECT_EQ(lines[static_cast<size_t>(c.caretLine - 1)], c.lineThere);
    // Main's declaration stays the line before the module's last line, End Sub: the insertion
    // takes nothing from the code after the declarations.
    EXPECT_EQ(mModule->CodeModule()->ProcBodyLine("Main", vbide::vbext_pk_Proc),
              static_cast<int32_t>(lines.size()) - 1);
  }
  // Each of the three OKs closed the dialog through one hide.
  EXPECT_EQ(mConnect.hides, 3);
  EXPECT_TRUE(PlacementSaved("frmPropertyBuilder"));
}

TEST_F(FrmPropertyBuilderTest, NewModuleAndCancel) {
  Open();
  mDialog.ComModule.UserChoose("New Module");
  mDialog.btmOK.UserPress();
  // Choosing "New Module" adds a standard module and writes the property into it, starting with
  // the member variable.
  auto added = mProject->VBComponents().Item("NewModule");
  EXPECT_EQ(added->Type(), vbide::vbext_ct_StdModule);
  EXPECT_EQ(CodeLines(added)[0], "Private blnName As Boolean");

  Open();
  mDialog.btmCancel.UserPress();
  // The hide count runs on from the first OK, and Cancel adds no component.
  EXPECT_EQ(mConnect.hides, 2);
  EXPECT_FALSE(mConnect.flag);
  EXPECT_EQ(mProject->VBComponents().Count(), 3);
}

}  // namespace
}  // namespace brevanto
