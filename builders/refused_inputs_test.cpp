// What the IDE refuses, the builders refuse first: a reserved word, a name too long, a line
// longer than the IDE reads, characters the modules' code page cannot hold, a member the module
// has already. So is what the IDE takes but would not compile: a name a control of the form
// bears, one name twice in a list, an enum the whole project has, a collection of items of a
// standard module. Each is refused on OK with the builder's own message and focus, and nothing
// is written into the project.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "builders/frm_argument_builder.h"
#include "builders/frm_class_builder.h"
#include "builders/frm_enum_builder.h"
#include "builders/frm_parameter_enum.h"
#include "builders/frm_procedure_builder.h"
#include "builders/frm_property_builder.h"
#include "core/dialogs/mfunctions.h"
#include "core/os/settings_options.h"
#include "platform/forms/controls.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

// The fixture fills the base project with names of every kind that the builders' name checks must
// find or pass over: class members, public and private enums, Types, a Declare, cross-module
// procedures and a form control.
class RefusedInputsTest : public testing::BuildersTest {
 protected:
  void SetUp() override {
    // This runs first so the base project and its components exist before the code below is added
    // to them.
    BuildersTest::SetUp();
    // The code is appended after the class's last line, so whatever the class already holds stays.
    // It adds a private mTotal and a Get Total (for member-variable and Let/Get type clashes), and
    // a Sub and a Function whose names sit after a line continuation. It also adds a Get Item
    // taking a Long (for argument clashes) and a Let Limit whose parameter is typed only by the %
    // suffix.
    mClass->CodeModule()->InsertLines(mClass->CodeModule()->CountOfLines() + 1,
                                      "Private mTotal As Long\r\n"
                                      "Public Property Get Total() As Long\r\n"
                                      "    Total = mTotal\r\n"
                                      "End Property\r\n"
                                      // Declarations continued after their first words.
                                      "Public _\r\n"
                                      "  Sub Ship()\r\n"
                                      "End Sub\r\n"
                                      "Private Function _\r\n"
                                      "    Owed() As Currency\r\n"
                                      "End Function\r\n"
                                      "Public Property Get Item(ByVal Index As Long) As String\r\n"
                                      "End Property\r\n"
                                      "Public Property Let Limit(ByVal n%)\r\n"
                                      "End Property");
    // Names the whole project sees, and one it does not.
    Component(1, "modTypes",
              "Option Explicit\r\n"
              "Public Const kLimit As Long = 10\r\n"
              "Public Enum EState\r\n"
              "    esOpen\r\n"
              "End Enum\r\n"
              "Private Enum EHidden\r\n"
              "    ehOne\r\n"
              "End Enum\r\n"
              "Private Type TLine\r\n"
              "    nWidth As Long\r\n"
              "End Type\r\n"
              "Public Type TCell\r\n"
              "    sText As String\r\n"
              "End Type");
    // modTools gives the cross-module cases: public Function Clamp must clash with public names
    // elsewhere, while private Sub Hidden, private Declare Pause and private Type TSpan count only
    // inside modTools.
    Component(1, "modTools",
              "Option Explicit\r\n"
              "Private Declare Sub Pause Lib \"kernel32\" Alias \"Sleep\" (ByVal n As Long)\r\n"
              "Private Type TSpan\r\n"
              "    n As Long\r\n"
              "End Type\r\n"
              "Public Function Clamp() As Long\r\n"
              "End Function\r\n"
              "Private Sub Hidden()\r\n"
              "End Sub");
    // The command button is placed as a control. Its name appears in code only inside the Click
    // handler's name, so a clash with cmdGreet can only be found through the form's controls.
    PlaceControl(Component(5, "frmGreet",
                           "Private Sub cmdGreet_Click()\r\n"
                           "    MsgBox \"Hello\"\r\n"
                           "End Sub"),
                 "VB.CommandButton", "cmdGreet");
  }

  // Every component's name and code, to find that nothing was written.
  std::vector<std::pair<std::string, std::string>> Project() {
    // The snapshot pairs each component's name with its full code, in collection order. Two
    // snapshots are equal only if no component was added, removed, reordered or edited.
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& component : mProject->VBComponents())
      all.emplace_back(component->Name(), Code(component));
    return all;
  }

  // A builder dialog of the add-in, shown as its command shows it.
  template <class Dialog>
  void OpenBuilder(Dialog& dialog) {
    // The dialog gets the IDE and the recording connect as the add-in would give them. Setting
    // window tells the connect which dialog it hides, which is what the hides counter below
    // counts.
    dialog.VBInstance = mVbe.get();
    dialog.mConnect = &mConnect;
    mConnect.window = &dialog;
    dialog.Show(forms::vbModeless);
  }

  // The hides count must stay 0 through every refusal, and each accepted OK must raise it by
  // exactly one.
  testing::RecordingConnect mConnect;
};

// One refused input: the label, the closure that opens and fills a dialog and returns it with its
// OK button, the single message box text expected, and where the focus must land.
struct Refusal {
  const char* what;
  // Opens the dialog, fills it and gives it with its OK button; after the check it is closed.
  std::function<std::pair<forms::Form*, forms::Control*>()> fill;
  // The whole text of the only box the OK press may show. It is compared exactly, quotes and field
  // names included.
  std::string message;
  const char* focus;      // the control that has the focus afterwards
  int32_t selected = -1;  // the entry selected in the list that has the focus
};

// Each refusal is tried on a dialog that was opened and filled as a user would. Then, still in the
// same project, the accepted list checks that the near-miss names do get written.
TEST_F(RefusedInputsTest, WhatTheIDERefusesIsRefusedBeforeAnythingIsWritten) {
  // The six dialog objects live for the whole test and are reopened by each case. A list an
  // earlier case filled must be cleared by the closure that reuses it.
  frmProcedureBuilder procedure;
  frmArgumentBuilder argument;
  frmPropertyBuilder property;
  frmClassBuilder collection;
  frmEnumBuilder enumeration;
  frmParameterEnum member;
  // 256 characters: one past the 255 a name may have.
  const std::string longName(256, 'n');
  // 1100 characters, enough to push any header or code line past 1023. A header prefix of 15
  // characters gives the 1115 in the messages, and one of 17 gives 1117.
  const std::string longText(1100, 'd');
  // The same UTF-8 text serves as a name, a default value and a description, so each field's
  // code-page check is reached.
  const std::string cyrillic = "\xD0\x98\xD0\xBC\xD1\x8F\xE2\x82\xAC";  // Имя€

  // This returns a closure rather than filling at once, because the loop fills each dialog only
  // when its case comes up. The module defaults to modMain.
  auto procedureNamed = [&](const std::string& name, const std::string& module = "modMain") {
    // name and module are captured by value, since the closure runs after this call has returned.
    // The dialogs are captured by reference, being the shared objects above.
    return [&, name, module] {
      OpenBuilder(procedure);
      // The dialog object is used again: the list keeps what an earlier case put in it.
      procedure.ListProcedureArguments.Clear();
      procedure.txtName.UserSet(name);
      procedure.ComModule.UserChoose(module);
      return std::pair<forms::Form*, forms::Control*>(&procedure, &procedure.btmOK);
    };
  };
  // The argument dialog is loaded and shown directly, not through OpenBuilder. It gets an empty
  // Tag, so a Tag that is still empty afterwards shows nothing was handed back.
  auto argumentNamed = [&](const std::string& name, const std::string& value) {
    return [&, name, value] {
      forms::Load(argument);
      argument.SetTag("");
      // Only three types are offered. The cases pick Long, Date or (None), and (None) is reported
      // as Variant in the messages.
      argument.TableType(mFunctions::ListOf({"(None)", "Long", "Date"}));
      argument.Show(forms::vbModeless);
      argument.txtName.UserSet(name);
      argument.txtDefaultValue.UserSet(value);
      return std::pair<forms::Form*, forms::Control*>(&argument, &argument.btmOK);
    };
  };
  // The property builder in a chosen module: a class, modTypes, modMain or the form.
  auto propertyNamed = [&](const std::string& name, const std::string& module) {
    return [&, name, module] {
      OpenBuilder(property);
      property.txtName.UserSet(name);
      property.ComModule.UserChoose(module);
      return std::pair<forms::Form*, forms::Control*>(&property, &property.btmOK);
    };
  };
  // The base class combo takes typed text, so names like Print, DEMO or modMain can be given as
  // the base class.
  auto collectionOf = [&](const std::string& base, const std::string& name) {
    return [&, base, name] {
      OpenBuilder(collection);
      collection.ComBaseClass.UserSet(base);
      collection.txtCollectionClassName.UserSet(name);
      return std::pair<forms::Form*, forms::Control*>(&collection, &collection.btmOK);
    };
  };
  // With no module given, the combo is left as the dialog shows it. Those cases are reported
  // against modMain, as the "variable of the module" enum case shows.
  auto enumOf = [&](const std::string& name, std::vector<std::string> members,
                    const std::string& description = "", const std::string& module = "") {
    return [&, name, members, description, module] {
      OpenBuilder(enumeration);
      if (!module.empty()) enumeration.ComModule.UserChoose(module);
      enumeration.txtName.UserSet(name);
      // The list is cleared first because the enum dialog object is reused: without it, members
      // from an earlier case would add to this one.
      enumeration.ListParameters.Clear();
      for (const std::string& line : members) enumeration.ListParameters.AddItem(line);
      // The selection starts on the first member, so a refusal that names a later one proves the
      // check moved the selection there. For example, &H7FFFFFFE is 2147483646, so nn_B takes
      // 2147483647 and nn_C, at index 2, would take 2147483648.
      enumeration.ListParameters.SetListIndex(0);
      enumeration.txtDescription.UserSet(description);
      return std::pair<forms::Form*, forms::Control*>(&enumeration, &enumeration.btmOK);
    };
  };
  // The dialog for one enum member: prefix and name entered apart, and an init value checked as a
  // Long constant.
  auto memberNamed = [&](const std::string& prefix, const std::string& name,
                         const std::string& value = "") {
    return [&, prefix, name, value] {
      forms::Load(member);
      member.SetTag("");
      member.Show(forms::vbModeless);
      member.txtPrefix.UserSet(prefix);
      member.txtName.UserSet(name);
      member.txtDefaultValue.UserSet(value);
      return std::pair<forms::Form*, forms::Control*>(&member, &member.btmOK);
    };
  };

  // The order matters only for the last case, which changes a setting. Each other case opens its
  // dialog afresh. selected is given only where the focus goes to a list, naming the entry that
  // was refused.
  const std::vector<Refusal> refusals = {
      {"a procedure named by a reserved word", procedureNamed("If"),
       "\"If\" is a reserved word of Visual Basic and can not be a name, field: \"Name\". Choose "
       "another name.",
       "txtName"},
      {"a procedure name over 255 characters", procedureNamed(longName),
       "The name in the field: \"Name\" is longer than 255 characters. Shorten it.", "txtName"},
      {"characters the code page cannot hold", procedureNamed(cyrillic),
       "The characters \"\xD0\x98\xD0\xBC\xD1\x8F\" of the field: \"Name\" can not be written in "
       "the code page of the modules (code page 1252). Use other characters.",
       "txtName"},
      {"a description that makes a line too long",
       [&] {
         // The header line is "' Description: " (15 characters) plus the 1100 of longText, giving
         // 1115 characters.
         auto opened = procedureNamed("Total")();
         procedure.txtDescription.UserSet(longText);
         return opened;
       },
       "A line of the code would be 1115 characters long, more than the 1023 that the IDE reads. "
       "Shorten the field: \"Description\".",
       "txtDescription"},
      {"arguments that make the declaration too long",
       [&] {
         // Five arguments of 250 letters and a space, 251 characters each. "Public Sub Total (" is
         // 18 characters, the arguments 1255, four ", " separators 8 and ")" 1, giving 1282.
         auto opened = procedureNamed("Total")();
         for (char c : std::string("abcde"))
           procedure.ListProcedureArguments.AddItem(std::string(250, c) + " ");
         procedure.ListProcedureArguments.SetListIndex(0);
         return opened;
       },
       "A line of the code would be 1282 characters long, more than the 1023 that the IDE reads. "
       "Shorten the field: \"Procedure Arguments\".",
       "ListProcedureArguments"},
      {"a procedure the module has", procedureNamed("main"),
       "The \"main\" member already exists in the \"modMain\" component. Choose another name.",
       "txtName"},
      {"a procedure named like a variable of the module", procedureNamed("mCount"),
       "The \"mCount\" member already exists in the \"modMain\" component. Choose another name.",
       "txtName"},
      {"a procedure named like a member of a public enum of the module",
       procedureNamed("ESOPEN", "modTypes"),
       "The \"ESOPEN\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "txtName"},
      {"a property named like a member of a private enum of the module",
       propertyNamed("ehOne", "modTypes"),
       "The \"ehOne\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "txtName"},
      {"a public procedure named like a public procedure of another module",
       procedureNamed("CLAMP"),
       "The \"CLAMP\" member already exists in the \"modTools\" component. Choose another name.",
       "txtName"},
      {"a public procedure named like a member of a public enum of another module",
       procedureNamed("esopen"),
       "The \"esopen\" member already exists in the \"modTypes\" component. Choose another name.",
       "txtName"},
      {"a public property of a module named like a public procedure of another module",
       propertyNamed("clamp", "modMain"),
       "The \"clamp\" member already exists in the \"modTools\" component. Choose another name.",
       "txtName"},
      {"a procedure named like a control of the form", procedureNamed("CMDGREET", "frmGreet"),
       "The name of the control: \"CMDGREET\" is already in use on the form", "txtName"},
      {"two arguments that differ only in case",
       [&] {
         // sName and SNAME differ only in case, so they count as one name twice. The later one, at
         // index 2, is the one reported and selected.
         auto opened = procedureNamed("Greet")();
         for (const char* entry :
              {"ByRef sName  As String", "n  As Long", "ByVal SNAME  As String"})
           procedure.ListProcedureArguments.AddItem(entry);
         procedure.ListProcedureArguments.SetListIndex(0);
         return opened;
       },
       "Duplicating the names in the table. Name \"SNAME\"", "ListProcedureArguments", 2},
      {"an argument named by a reserved word", argumentNamed("Date", ""),
       "\"Date\" is a reserved word of Visual Basic and can not be a name, field: \"Name\". "
       "Choose another name.",
       "txtName"},
      {"a default value the code page cannot hold", argumentNamed("n", "\"" + cyrillic + "\""),
       "The characters \"\xD0\x98\xD0\xBC\xD1\x8F\" of the field: \"Default Value\" can not be "
       "written in the code page of the modules (code page 1252). Use other characters.",
       "txtDefaultValue"},
      {"an argument's default that lacks a value after its operator",
       [&] {
         // Given only as text, the value must be refused as a Long expression whose operator has
         // nothing after it.
         auto opened = argumentNamed("nB", "1 +")();
         argument.ComType.UserChoose("Long");
         return opened;
       },
       "\"1 +\" is no constant value of the Long type that VB accepts, field: \"Default "
       "Value\": a value is missing after \"+\". Correct the value.",
       "txtDefaultValue"},
      {"a text as the default of a number",
       [&] {
         // A quoted text is refused as the default of a Long, with the reason that it is no
         // number.
         auto opened = argumentNamed("n", "\"abc\"")();
         argument.ComType.UserChoose("Long");
         return opened;
       },
       "\"\"abc\"\" is no constant value of the Long type that VB accepts, field: \"Default "
       "Value\": the text \"abc\" is no number. Correct the value.",
       "txtDefaultValue"},
      {"an argument's default that calls a function",
       [&] {
         // The type stays (None), which the message calls Variant. The value is refused for
         // calling Chr, since a constant expression calls nothing.
         auto opened = argumentNamed("s", "Chr(13) & \"x\"")();
         argument.ComType.UserChoose("(None)");
         return opened;
       },
       "\"Chr(13) & \"x\"\" is no constant value of the Variant type that VB accepts, field: "
       "\"Default Value\": \"Chr\" is called, and a constant calls nothing. Correct the value.",
       "txtDefaultValue"},
      {"an argument's default that names no constant the module knows",
       [&] {
         // The first argument is fine. The second, at index 1, is refused: kLimit is modTypes'
         // public constant, but kNone is declared nowhere.
         auto opened = procedureNamed("Greet")();
         procedure.ListProcedureArguments.AddItem("ByVal s  As String");
         procedure.ListProcedureArguments.AddItem("Optional ByVal n  As Long = kLimit + kNone");
         procedure.ListProcedureArguments.SetListIndex(0);
         return opened;
       },
       "\"kLimit + kNone\" is no constant value of the Long type that VB accepts, field: "
       "\"Procedure Arguments\": \"kNone\" is no constant that the module, the project or the VB "
       "libraries declare. Correct the value.",
       "ListProcedureArguments", 1},
      {"a property named by a reserved word", propertyNamed("Loop", "CCustomer"),
       "\"Loop\" is a reserved word of Visual Basic and can not be a name, field: \"Name\". "
       "Choose another name.",
       "txtName"},
      {"a property the class has", propertyNamed("Total", "CCustomer"),
       "The \"Total\" member already exists in the \"CCustomer\" component. Choose another name.",
       "txtName"},
      {"a property named like a public variable of the class", propertyNamed("name", "CCustomer"),
       "The \"name\" member already exists in the \"CCustomer\" component. Choose another name.",
       "txtName"},
      {"a property named like a Sub declared over continued lines",
       propertyNamed("SHIP", "CCustomer"),
       "The \"SHIP\" member already exists in the \"CCustomer\" component. Choose another name.",
       "txtName"},
      {"a property named like a Function whose name is on the next line",
       propertyNamed("owed", "CCustomer"),
       "The \"owed\" member already exists in the \"CCustomer\" component. Choose another name.",
       "txtName"},
      {"a property named like a control of the form", propertyNamed("cmdGreet", "frmGreet"),
       "The name of the control: \"cmdGreet\" is already in use on the form", "txtName"},
      {"a member variable named like a control of the form",
       [&] {
         // The member variable is the prefix "cmd" before the name "Greet", so it becomes
         // "cmdGreet", the form's button.
         auto opened = propertyNamed("Greet", "frmGreet")();
         property.txtMemberVariable.UserSet("cmd");
         return opened;
       },
       "The name of the control: \"cmdGreet\" is already in use on the form", "txtMemberVariable"},
      {"a member variable the class has",
       [&] {
         // The prefix "m" before "Total" gives "mTotal", the class's private variable from SetUp.
         // That is reported on the member-variable field, not on the name.
         auto opened = propertyNamed("Total", "CCustomer")();
         property.chkGet.UserCheck(forms::vbUnchecked);
         property.txtMemberVariable.UserSet("m");
         return opened;
       },
       "The \"mTotal\" member already exists in the \"CCustomer\" component. Choose another name.",
       "txtMemberVariable"},
      {"a Let of another type beside a Get of the class",
       [&] {
         // The accepted case with these same steps writes a Property Let Total, so these boxes
         // give a Let alone. Its String type disagrees with the Get Total As Long, and the focus
         // goes to the type combo, since choosing Long would resolve the disagreement.
         auto opened = propertyNamed("Total", "CCustomer")();
         property.chkGet.UserCheck(forms::vbUnchecked);
         property.chkLetSet.UserCheck(forms::vbUnchecked);
         property.ComValueType.UserChoose("String");
         return opened;
       },
       "The \"CCustomer\" component has a Property Get Total of the \"Long\" type: a Property "
       "Let of the \"String\" type does not agree with it. Choose the \"Long\" type, or another "
       "name.",
       "ComValueType"},
      {"a Let beside a Get that takes arguments",
       [&] {
         // The name matches Get Item only without regard to case. The Get takes a Long argument
         // that this Let would lack, and no type choice settles that, so the focus goes to the
         // name.
         auto opened = propertyNamed("item", "CCustomer")();
         property.chkGet.UserCheck(forms::vbUnchecked);
         property.chkLetSet.UserCheck(forms::vbUnchecked);
         property.ComValueType.UserChoose("String");
         return opened;
       },
       "The \"CCustomer\" component has a Property Get Item with the arguments (Long): a Property "
       "Let without them does not agree with it. Choose another name.",
       "txtName"},
      {"a Get beside a Let of another type, the Let's given by a type suffix",
       [&] {
         // The Let Limit parameter is n% and the message reports Integer, so the type is read from
         // the % suffix, not only from an As clause.
         auto opened = propertyNamed("Limit", "CCustomer")();
         property.chkGet.UserCheck(forms::vbChecked);
         property.chkLetSet.UserCheck(forms::vbChecked);
         property.ComValueType.UserChoose("Long");
         return opened;
       },
       "The \"CCustomer\" component has a Property Let Limit of the \"Integer\" type: a Property "
       "Get of the \"Long\" type does not agree with it. Choose the \"Integer\" type, or another "
       "name.",
       "ComValueType"},
      {"a member variable over 255 characters",
       [&] {
         // A name of 254 is allowed, but the prefix "bln" before it makes a member variable of 257
         // characters.
         auto opened = propertyNamed(std::string(254, 'v'), "CCustomer")();
         property.txtMemberVariable.UserSet("bln");
         return opened;
       },
       "The name in the field: \"Member Variable\" is longer than 255 characters. Shorten it.",
       "txtMemberVariable"},
      // The header above the code lines its colons up otherwise in each builder.
      {"a property description that makes a header line too long",
       [&] {
         // The property header uses a 17-character label before each value, so 17 plus 1100 gives
         // 1117.
         auto opened = propertyNamed("Balance", "CCustomer")();
         property.txtDescription.UserSet(longText);
         return opened;
       },
       "A line of the code would be 1117 characters long, more than the 1023 that the IDE reads. "
       "Shorten the field: \"Description\".",
       "txtDescription"},
      {"a collection description that makes a header line too long",
       [&] {
         // The collection builder's header has the same 17-character labels, giving 1117 as well.
         auto opened = collectionOf("CPost", "PostS")();
         collection.txtDescription.UserSet(longText);
         return opened;
       },
       "A line of the code would be 1117 characters long, more than the 1023 that the IDE reads. "
       "Shorten the field: \"Description\".",
       "txtDescription"},
      {"a collection class name over 40 characters",
       collectionOf("CPost", "CPostDataCollectionOfEveryPostOfTheDayS41"),
       "The name in the field: \"Collection Class Name\" is longer than 40 characters. Shorten "
       "it.",
       "txtCollectionClassName"},
      {"a base class named by a reserved word", collectionOf("Print", "Prints"),
       "\"Print\" is a reserved word of Visual Basic and can not be a name, field: \"Base "
       "Class\". Choose another name.",
       "ComBaseClass"},
      {"a collection class named like the project", collectionOf("CPost", "demo"),
       "\"Demo\" is the name of the project, and a module can not bear it, field: \"Collection "
       "Class Name\". Choose another name.",
       "txtCollectionClassName"},
      {"the project's name as the base class", collectionOf("DEMO", "DEMOs"),
       "\"Demo\" is the name of the project, and a module can not bear it, field: \"Base "
       "Class\". Choose another name.",
       "ComBaseClass"},
      {"a collection over a standard module", collectionOf("modMain", "modMainS"),
       "The \"modMain\" component is a standard module and can not be the class of the items, "
       "field: \"Base Class\". Choose a class module or a name no component has.",
       "ComBaseClass"},
      {"two enum members that differ only in case",
       enumOf("Doors", {"nn_Open = 1", "nn_Shut", "nn_OPEN"}),
       "Duplicating the names in the table. Name \"nn_OPEN\"", "ListParameters", 2},
      {"an enum member named like a public function of another module",
       enumOf("Sizes", {"Small", "Clamp = 2"}),
       "The \"Clamp\" member already exists in the \"modTools\" component. Choose another name.",
       "ListParameters", 1},
      // A member is a name of the module as a constant is.
      {"an enum member named like a procedure of the module",
       enumOf("Sizes", {"nn_Small", "main"}, "", "modMain"),
       "The \"main\" member already exists in the \"modMain\" component. Choose another name.",
       "ListParameters", 1},
      {"an enum member named like a variable of the module",
       enumOf("Sizes", {"MCOUNT = 2"}, "", "modMain"),
       "The \"MCOUNT\" member already exists in the \"modMain\" component. Choose another name.",
       "ListParameters", 0},
      {"an enum member named like a constant of the module",
       enumOf("Sizes", {"nn_A", "nn_B", "kLimit"}, "", "modTypes"),
       "The \"kLimit\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "ListParameters", 2},
      {"an enum member named like a Declare of the module",
       enumOf("Sizes", {"nn_A", "Pause = 3"}, "", "modTools"),
       "The \"Pause\" member already exists in the \"modTools\" component. Choose another name.",
       "ListParameters", 1},
      {"an enum member named like a property of the class",
       enumOf("Sizes", {"total"}, "", "CCustomer"),
       "The \"total\" member already exists in the \"CCustomer\" component. Choose another "
       "name.",
       "ListParameters", 0},
      {"an enum member named like a member of another enum of the module",
       enumOf("Sizes", {"EHONE"}, "", "modTypes"),
       "The \"EHONE\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "ListParameters", 0},
      {"an enum member named like a control of the form",
       enumOf("Sizes", {"nn_A", "CMDGREET"}, "", "frmGreet"),
       "The name of the control: \"CMDGREET\" is already in use on the form", "ListParameters", 1},
      {"an enum member named like a member of another public enum", enumOf("States", {"ESOPEN"}),
       "The \"ESOPEN\" member already exists in the \"modTypes\" component. Choose another name.",
       "ListParameters", 0},
      {"an enum named like a variable of the module", enumOf("MCOUNT", {"nn_Red"}),
       "The \"MCOUNT\" member already exists in the \"modMain\" component. Choose another name.",
       "txtName"},
      {"an enum named like a public enum of the project", enumOf("EState", {"nn_Red"}),
       "The \"EState\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "txtName"},
      {"an enum named like a public constant of the project", enumOf("klimit", {"nn_Red"}),
       "The \"klimit\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "txtName"},
      {"an enum named like a member of an enum of the module",
       enumOf("EhOne", {"nn_Red"}, "", "modTypes"),
       "The \"EhOne\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "txtName"},
      {"an enum named like a public Type of another module", enumOf("tcell", {"nn_Red"}),
       "The \"tcell\" member already exists in the \"modTypes\" component. Choose another name.",
       "txtName"},
      {"an enum named like a Type of the module", enumOf("tline", {"nn_Red"}, "", "modTypes"),
       "The \"tline\" member already exists in the \"modTypes\" component. Choose another "
       "name.",
       "txtName"},
      {"an enum named by a reserved word", enumOf("Type", {"nn_Red"}),
       "\"Type\" is a reserved word of Visual Basic and can not be a name, field: \"Name\". "
       "Choose another name.",
       "txtName"},
      {"an enum member named by a reserved word", enumOf("Colors", {"nn_Red", "Next = 2"}),
       "\"Next\" is a reserved word of Visual Basic and can not be a name, field: \"Members\". "
       "Choose another name.",
       "ListParameters", 1},
      {"an enum member line too long",
       enumOf("Colors", {"nn_Red", "nn_Long = " + std::string(1099, '0') + "1"}),
       "A line of the code would be 1113 characters long, more than the 1023 that the IDE reads. "
       "Shorten the field: \"Members\".",
       "ListParameters", 1},
      {"an enum description that makes a header line too long",
       enumOf("Colors", {"nn_Red"}, longText),
       "A line of the code would be 1115 characters long, more than the 1023 that the IDE reads. "
       "Shorten the field: \"Description\".",
       "txtDescription"},
      {"an enum description the code page cannot hold", enumOf("Colors", {"nn_Red"}, cyrillic),
       "The characters \"\xD0\x98\xD0\xBC\xD1\x8F\" of the field: \"Description\" can not be "
       "written in the code page of the modules (code page 1252). Use other characters.",
       "txtDescription"},
      {"an enum member's value that lacks a value after its operator",
       memberNamed("nn_", "A", "(1 +)"),
       "\"(1 +)\" is no constant value of the Long type that VB accepts, field: \"Init Value\": "
       "a value is missing after \"+\". Correct the value.",
       "txtDefaultValue"},
      {"an enum member's value that names no constant",
       enumOf("Sizes", {"nn_Small = 1", "nn_Large = abc"}),
       "\"abc\" is no constant value of the Long type that VB accepts, field: \"Members\": "
       "\"abc\" is no constant that the module, the project or the VB libraries declare. Correct "
       "the value.",
       "ListParameters", 1},
      {"an enum member's value that names a constant neither VB library declares",
       enumOf("Colours", {"nn_Red = vbRed", "nn_Foo = vbFoo"}),
       "\"vbFoo\" is no constant value of the Long type that VB accepts, field: \"Members\": "
       "\"vbFoo\" is no constant that the module, the project or the VB libraries declare. "
       "Correct the value.",
       "ListParameters", 1},
      {"an enum member without a value after the greatest Long",
       enumOf("Big", {"nn_A = 2147483647", "nn_B"}),
       "\"nn_B\" would take the value 2147483648, which is out of the Long type's range, "
       "-2147483648 to 2147483647, field: \"Members\". Give it a value of its own, or the member "
       "above it a smaller one.",
       "ListParameters", 1},
      {"enum members without a value after the greatest Long in hex, less one",
       enumOf("Big", {"nn_A = &H7FFFFFFE", "nn_B", "nn_C", "nn_D"}),
       "\"nn_C\" would take the value 2147483648, which is out of the Long type's range, "
       "-2147483648 to 2147483647, field: \"Members\". Give it a value of its own, or the member "
       "above it a smaller one.",
       "ListParameters", 2},
      {"a Date default that is no day of its month",
       [&] {
         // The day is checked against the month: February 2001 has 28 days, so day 30 is refused
         // with that reason in the message.
         auto opened = argumentNamed("dFrom", "#2/30/2001#")();
         argument.ComType.UserChoose("Date");
         return opened;
       },
       "\"#2/30/2001#\" is no constant value of the Date type that VB accepts, field: \"Default "
       "Value\": #2/30/2001# is no date VB reads: February 2001 has no day 30. Correct the "
       "value.",
       "txtDefaultValue"},
      {"a member of an enum named by a reserved word", memberNamed("", "Rem"),
       "\"Rem\" is a reserved word of Visual Basic and can not be a name, field: \"Name\". "
       "Choose another name.",
       "txtName"},
      // Last: the setting stays for the rest of the test. A setting is no field of the dialog:
      // the focus stays where it was.
      {"an author that makes a header line too long",
       [&] {
         // The author goes into a header line with the same 17-character prefix, giving 1117.
         // Since the author is no dialog field, the expected focus is the control the dialog shows
         // first.
         SetOption(options::Author, longText);
         return propertyNamed("Balance", "CCustomer")();
       },
       "A line of the code would be 1117 characters long, more than the 1023 that the IDE reads. "
       "Shorten the field: \"Author\".",
       "RicViewPropertyBuilder"},
  };
  // For each refusal: snapshot the project, fill the dialog, press OK once, then check the single
  // box, the focus and selection, and that the dialog stayed open with nothing handed back, hidden
  // or written.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    const auto before = Project();
    auto [dialog, ok] = r.fill();
    // Boxes raised while filling are discarded, so the comparison below sees only what the OK
    // press shows.
    TakeBoxes();
    // The refusal shows one box; its answer is set up before the press so the press can return.
    AnswerOk();
    ok->UserPress();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{r.message});
    ASSERT_NE(dialog->ActiveControl(), nullptr);
    EXPECT_EQ(dialog->ActiveControl()->Name(), r.focus);
    // The check is made only where a list is expected. The cast must then succeed, meaning the
    // focused control is a ListBox.
    if (r.selected >= 0) {
      auto* list = dynamic_cast<forms::ListBox*>(dialog->ActiveControl());
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->ListIndex(), r.selected);
    }
    // Still open, nothing handed back, nothing written.
    EXPECT_TRUE(dialog->Visible());
    // The argument and member dialogs were given an empty Tag when opened. A refusal must leave it
    // empty, as nothing was handed back.
    EXPECT_EQ(dialog->Tag(), "");
    EXPECT_EQ(mConnect.hides, 0);
    // Every component's name and code, compared whole, must be as before the press.
    EXPECT_EQ(Project(), before);
    // Unloading here lets the next case open the same object again through its own closure.
    forms::Unload(*dialog);
  }

  // Names that are free: a private enum of another module is that module's own, and the name
  // of a Type lives apart from procedures and variables.
  SetOption(options::Author, "");
  // One accepted input: the closure that fills the dialog, the component that must receive the
  // code, and a text that must appear in that component's code afterwards.
  struct Accepted {
    const char* what;
    std::function<std::pair<forms::Form*, forms::Control*>()> fill;
    std::shared_ptr<vbide::VBComponent> component;
    std::string written;
  };
  // Looked up once, as two cases write into modTypes.
  const auto modTypes = mProject->VBComponents().Item("modTypes");
  // The cases build on each other. "Private Sub Clamp" is written into modMain before the private
  // enum case, which is why that one goes into the form. The other cases pass only because the
  // refusal loop left the project as SetUp made it.
  const std::vector<Accepted> accepted = {
      {"an enum named like a private enum of another module", enumOf("EHidden", {"nn_Red"}),
       mModule, "Public Enum EHidden"},
      {"a procedure named like a Type of the module", procedureNamed("TCELL", "modTypes"), modTypes,
       "Public Sub TCELL ()"},
      {"a property and its member variable named like a Type of the module",
       [&] {
         // The prefix "T" before "Line" gives "TLine", the private Type of modTypes. A Type's name
         // lives apart from variables, so it is accepted and written as a variable.
         auto opened = propertyNamed("Line", "modTypes")();
         property.txtMemberVariable.UserSet("T");
         return opened;
       },
       modTypes, "Private TLine As"},
      {"a Let of the type of the class's Get beside it",
       [&] {
         // The same unchecked boxes as the refused case, now with Long, agree with Get Total As
         // Long. The Let is written beside the Get, with the lng parameter.
         auto opened = propertyNamed("Total", "CCustomer")();
         property.chkGet.UserCheck(forms::vbUnchecked);
         property.chkLetSet.UserCheck(forms::vbUnchecked);
         property.ComValueType.UserChoose("Long");
         return opened;
       },
       mClass, "Property Let Total(ByVal lng As Long)"},
      {"an enum whose values are constant expressions of its members, the project and the "
       "libraries",
       enumOf("Shades",
              {"nn_Light = &HFF&", "nn_Dark = (nn_Light * 2 + kLimit) Mod 7", "nn_Rose = vbRed",
               "nn_Open = EState.esOpen", "nn_Not = Not -1", "nn_Box = vbChecked"},
              "", "modMain"),
       mModule, "   nn_Dark = (nn_Light * 2 + kLimit) Mod 7\r\n"},
      {"a procedure whose argument's default is a constant of the project",
       [&] {
         // "-kLimit" negates the project's public constant, so it is a constant expression and the
         // default is written as typed.
         auto opened = procedureNamed("Limited")();
         procedure.ListProcedureArguments.AddItem("Optional ByVal n  As Long = -kLimit");
         procedure.ListProcedureArguments.SetListIndex(0);
         return opened;
       },
       mModule, "Public Sub Limited (Optional ByVal n  As Long = -kLimit)"},
      {"a private procedure named like a public procedure of another module",
       [&] {
         // The public Clamp of modTools does not clash with a Private procedure. After this case,
         // modMain holds a Sub Clamp of its own.
         auto opened = procedureNamed("Clamp")();
         procedure.ComAccessibility.UserChoose("Private");
         return opened;
       },
       mModule, "Private Sub Clamp ()"},
      {"a public procedure named like a private procedure of another module",
       procedureNamed("Hidden"), mModule, "Public Sub Hidden ()"},
      {"a procedure of a class named like a public procedure of a module",
       procedureNamed("Clamp", "CCustomer"), mClass, "Public Sub Clamp ()"},
      {"a property of a class named like a public constant of a module",
       propertyNamed("kLimit", "CCustomer"), mClass, "Property Get kLimit()"},
      {"a private enum whose member is named like a public function of another module",
       [&] {
         // Into the form: modMain has a Sub Clamp of its own by now.
         auto opened = enumOf("Limits", {"Clamp"}, "", "frmGreet")();
         // The enum is private, so its member Clamp does not clash with modTools' public Function
         // Clamp.
         enumeration.ComAccessibility.UserChoose("Private");
         return opened;
       },
       mProject->VBComponents().Item("frmGreet"), "Private Enum Limits"},
      {"enum members without a value up to the greatest Long, and after -1 and a constant",
       enumOf("Widths",
              {"wd_A = 2147483646", "wd_B", "wd_C = &HFFFFFFFF", "wd_D", "wd_E = kLimit", "wd_F"},
              "", "modMain"),
       mModule, "   wd_B\r\n"},
      {"an enum member named like a Type of the module",
       enumOf("Sizes", {"nn_A", "TSpan"}, "", "modTools"),
       mProject->VBComponents().Item("modTools"), "   TSpan\r\n"},
  };
  // For each accepted input: no box, exactly one more hide through the connect, and the expected
  // text in the target component's code.
  for (const Accepted& a : accepted) {
    SCOPED_TRACE(a.what);
    // Hides are counted from their current value, since each accepted case before this one added
    // one.
    const int hides = mConnect.hides;
    auto [dialog, ok] = a.fill();
    ok->UserPress();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(mConnect.hides, hides + 1);
    // The code is printed on failure, so a missing text shows what was written in its place.
    EXPECT_NE(Code(a.component).find(a.written), std::string::npos) << Code(a.component);
    // A dialog may already be unloaded after a successful OK, so it is unloaded here only if it is
    // still loaded.
    if (dialog->IsLoaded()) forms::Unload(*dialog);
  }
}

}  // namespace
}  // namespace brevanto
