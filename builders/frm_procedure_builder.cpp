/*
 * Builds the text of one procedure from the dialog's controls and appends it to a module of the
 * active project. Loading creates the data-type table, fills the combo boxes from the settings and
 * the module list, then draws the preview. Each input change, argument edit and kind switch
 * redraws the preview through ViewRTF, which renders GeneratorTextMethod's text. Checking runs its
 * steps in order and stops at the first one that exits: the name, the order of Optional and
 * ParamArray, repeated argument names, argument defaults, the return type, the description's code
 * page, line lengths, then clashes in the module and in the project. Accepting inserts the same
 * generated text.
 */
#include "builders/frm_procedure_builder.h"

#include <vector>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "builders/constant_value.h"
#include "builders/frm_argument_builder.h"
#include "core/code/declarations.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/settings_options.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "storage/sql_types.h"

namespace brevanto {

namespace {

// Object name given to the base dialog and to every TracedProc in this file.
constexpr const char* kObject = "frmProcedureBuilder";
// The declaration follows the six header lines.
constexpr int32_t kHeaderLines = 6;

// A text shorter than lead compares unequal, so it gives false; the empty lead gives true.
bool StartsWith(const std::string& text, std::string_view lead) {
  return text.compare(0, lead.size(), lead) == 0;
}

// The name an entry of the argument list gives its argument, read as the IDE reads it in the
// declaration.
std::string ArgumentName(const std::string& entry) {
  // Wraps the entry in a throwaway Sub declaration so the tokenizer sees it inside a parameter
  // list, as the IDE would.
  const std::string declaration = "Sub Name(" + entry + ")";
  const std::vector<vb::code::Token> tokens = declarations::Tokens(declaration);
  std::string name;
  // Only the first parameter reported is kept, so an entry that reads as more than one still
  // yields one name; an entry that yields none gives an empty name.
  declarations::ForEachParameter(tokens.data(), tokens.size(),
                                 [&](std::string_view parameter, std::string_view) {
                                   if (name.empty()) name = parameter;
                                 });
  return name;
}

}  // namespace

// Lays out the preview above and the controls' frame below, sets each field's tag (the label its
// messages name), and wires the events.
frmProcedureBuilder::frmProcedureBuilder()
    : CodeBuilder(kObject, "Procedure Builder", 7095, 7215, "Procedure_Builder.htm",
                  &IConnect::HideProcedureBuilder) {
  LayOutPreview(RicViewProcedureBuilder, 2535);

  C1EAll.Move(0, 2760, 7095, 4455);
  ComStatic.SetTag("Static");
  ComStatic.SetStyle(forms::vbComboDropdownList);
  ComStatic.Move(120, 120, 2175, 315);
  ComAccessibility.SetTag("Accessibility");
  ComAccessibility.SetStyle(forms::vbComboDropdownList);
  ComAccessibility.Move(2400, 120, 2175, 315);
  ComType.SetTag("Type");
  ComType.SetStyle(forms::vbComboDropdownList);
  ComType.Move(4680, 120, 2295, 315);
  txtName.SetTag("Name");
  txtName.SetText("Name");
  txtName.Move(1680, 540, 5295, 315);
  ListProcedureArguments.SetTag("Procedure Arguments");
  ListProcedureArguments.Move(1680, 960, 4095, 1335);
  btmAdd.SetCaption("Add");
  btmAdd.Move(5880, 960, 1095, 315);
  btmDel.SetCaption("Del");
  btmDel.Move(5880, 1300, 1095, 315);
  btmMoveUp.SetCaption("Up");
  btmMoveUp.Move(5880, 1640, 1095, 315);
  btmMoweDown.SetCaption("Down");
  btmMoweDown.Move(5880, 1980, 1095, 315);
  ComReturnValueType.SetTag("Return Value Type");
  ComReturnValueType.SetStyle(forms::vbComboDropdownList);
  ComReturnValueType.Move(1680, 2400, 5295, 315);
  ComReturnValueType.SetEnabledWhen("ComType is Function (a Sub returns no value)");
  txtDescription.SetTag("Description");
  txtDescription.Move(1680, 2820, 4095, 315);
  chkHeader.SetCaption("Header");
  chkHeader.Move(5880, 2850, 1095, 255);
  ComModule.SetTag("Module");
  ComModule.SetStyle(forms::vbComboDropdownList);
  ComModule.Move(1680, 3240, 5295, 315);
  LayOutButtons(btmOK, btmCancel, btmHelp, 3480, 3840);

  // ComType has its own handler because it must switch the return type on or off before redrawing;
  // the other inputs only redraw, through PreviewOn.
  On(ComType.Click, &frmProcedureBuilder::ComType_Click);
  ComStatic.Click.Connect(PreviewOn("ComStatic_Click"));
  ComAccessibility.Click.Connect(PreviewOn("ComAccessibility_Click"));
  ComReturnValueType.Click.Connect(PreviewOn("ComReturnValueType_Click"));
  ComModule.Click.Connect(PreviewOn("ComModule_Click"));
  chkHeader.Click.Connect(PreviewOn("chkHeader_Click"));
  txtName.Change.Connect(PreviewOn("txtName_Change"));
  txtDescription.Change.Connect(PreviewOn("txtDescription_Change"));
  On(btmAdd.Click, &frmProcedureBuilder::btmAdd_Click);
  On(btmDel.Click, &frmProcedureBuilder::btmDel_Click);
  On(btmMoveUp.Click, &frmProcedureBuilder::btmMoveUp_Click);
  On(btmMoweDown.Click, &frmProcedureBuilder::btmMoweDown_Click);
}

frmProcedureBuilder::~frmProcedureBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmProcedureBuilder::Loading(TracedProc& proc) {
  // mDataType must exist before LoadParametr reads the type table; the preview comes last so it
  // shows the filled controls.
  proc.Do({
      [&] { mDataType = std::make_unique<CSQLDataType>(); },
      [&] { LoadParametr(); },
      [&] { builders::FillModules(proc, ComModule, *VBInstance); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] { mTableType = mDataType->GetAllType(vb::Variant("(None)")); },
      [&] {
        // FillSelecting picks the entry that the saved setting names; the tests show the match
        // ignores letter case and falls back to the default when no entry matches.
        builders::FillSelecting(ComStatic, mFunctions::ListOf({"", "Static"}),
                                options::ComStaticProcedure);
      },
      [&] {
        builders::FillSelecting(ComAccessibility,
                                mFunctions::ListOf({"", "Public", "Private", "Friend"}),
                                options::ComAccessibilityProcedure);
      },
      [&] {
        builders::FillSelecting(ComType, mFunctions::ListOf({"Function", "Sub"}),
                                options::ComTypeProcedure);
      },
      [&] {
        builders::FillSelecting(ComReturnValueType, mTableType,
                                options::ComReturnValueTypeProcedure);
      },
      [&] { txtDescription.SetText(options::ReadText(options::txtDescriptionProcedure)); },
      [&] { chkHeader.SetValue(options::ReadCheck(options::chkHeaderProcedure)); },
      [&] { ComReturnValueType.SetEnabled(!vb::EqualsNoCase(ComType.Text(), "Sub")); },
  });
}

// Frees the table object made in Loading; mTableType keeps the list it read.
void frmProcedureBuilder::Release() {
  mDataType.reset();
}

// ---- Inputs ----------------------------------------------------------------------------------

void frmProcedureBuilder::ComType_Click() {
  // The return type keeps its choice while disabled; GeneratorTextMethod passes the enabled state,
  // so a Sub leaves the type out of the text.
  TracedProc proc(kObject, "ComType_Click");
  proc.Run({
      [&] { ComReturnValueType.SetEnabled(!vb::EqualsNoCase(ComType.Text(), "Sub")); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::btmAdd_Click() {
  // Every Add opens a freshly loaded argument builder.
  auto dialog = std::make_unique<frmArgumentBuilder>();
  // The setup lambda hands the dialog the type table before it shows, and the redraw lambda runs
  // afterwards; the tests show the redraw also happens when Cancel adds nothing.
  AddMember(
      *dialog, ListProcedureArguments, [&] { dialog->TableType(mTableType); }, [&] { ViewRTF(); });
}

// Each list edit redraws the preview so the declaration follows the list's order.
void frmProcedureBuilder::btmDel_Click() {
  TracedProc proc(kObject, "btmDel_Click");
  proc.Run({
      [&] { builders::ListDelete(ListProcedureArguments); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::btmMoveUp_Click() {
  TracedProc proc(kObject, "btmMoveUp_Click");
  proc.Run({
      [&] { builders::ListMoveUp(ListProcedureArguments); },
      [&] { ViewRTF(); },
  });
}

void frmProcedureBuilder::btmMoweDown_Click() {
  TracedProc proc(kObject, "btmMoweDown_Click");
  proc.Run({
      [&] { builders::ListMoveDown(ListProcedureArguments); },
      [&] { ViewRTF(); },
  });
}

// ---- Preview and text --------------------------------------------------------------------------

void frmProcedureBuilder::ShowPreview() {
  // The base dialog's preview hook, served by the same redraw as the inputs.
  ViewRTF();
}

void frmProcedureBuilder::ViewRTF() {
  TracedProc proc(kObject, "ViewRTF");
  proc.Run([&] { builders::ShowCodePreview(RicViewProcedureBuilder, GeneratorTextMethod()); });
}

std::string frmProcedureBuilder::GeneratorTextMethod() {
  // The spec is declared before the traced steps so ProcedureText can render whatever they filled
  // in.
  builders::ProcedureSpec spec;
  TracedProc proc(kObject, "GeneratorTextMethod");
  proc.Run({
      [&] {
        spec.accessibility = ComAccessibility.Text();
        spec.statik = ComStatic.Text();
        spec.kind = ComType.Text();
        spec.name = txtName.Text();
        spec.arguments = builders::ListEntries(ListProcedureArguments);
        spec.returnTypeEnabled = ComReturnValueType.Enabled();
        spec.returnType = ComReturnValueType.Text();
        spec.description = txtDescription.Text();
        // The header flag read here also tells StampHeader whether to fill in the date and author.
        spec.header = chkHeader.Value() == forms::vbChecked;
      },
      [&] { builders::StampHeader(proc, spec.header, spec.date, spec.author); },
  });
  return builders::ProcedureText(spec);
}

// ---- Validation and the buttons ----------------------------------------------------------------

Flow frmProcedureBuilder::Checking(TracedProc& proc) {
  // The first step that returns Exit ends the checks, so their order decides which message the
  // user sees.
  return proc.Do({
      [&] { return builders::CheckMemberName(proc, txtName); },
      [&] {
        const std::vector<std::string> arguments = builders::ListEntries(ListProcedureArguments);
        // One pass over the list: once an Optional has been seen, every later entry must be
        // Optional too (message 6, naming "Optional"), and a ParamArray anywhere but last gives
        // message 7. The failing entry is selected and focused. For example, {"Optional x ",
        // "ParamArray p()"} fails at index 1 with message 6, because the Optional rule is tested
        // first.
        bool optionalSeen = false;
        for (size_t i = 0; i < arguments.size(); ++i) {
          const bool optional = StartsWith(arguments[i], "Optional ");
          int32_t message = 0;
          if (optionalSeen && !optional) {
            message = 6;
          } else if (StartsWith(arguments[i], "ParamArray ") && i + 1 < arguments.size()) {
            message = 7;
          }
          if (message != 0) {
            ListProcedureArguments.SetListIndex(static_cast<int32_t>(i));
            ListProcedureArguments.SetFocus();
            mFunctions::myBreak(message, message == 6 ? "Optional" : "", "", "");
            return Flow::Exit;
          }
          // Updated after the test, so the first Optional itself passes.
          optionalSeen = optionalSeen || optional;
        }
        return Flow::Next;
      },
      [&] {
        // Two arguments of one name, whatever their letter case, do not compile ("Duplicate
        // declaration in current scope").
        std::vector<std::string> names;
        for (const std::string& entry : builders::ListEntries(ListProcedureArguments))
          names.push_back(ArgumentName(entry));
        return builders::RefuseRepeatedName(ListProcedureArguments, names) ? Flow::Exit
                                                                           : Flow::Next;
      },
      [&] {
        // An argument's default is a constant of what the module knows.
        const std::vector<std::string> arguments = builders::ListEntries(ListProcedureArguments);
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        const builders::KnowsConstant knows = builders::ConstantsOf(*VBInstance, module.get());
        for (size_t i = 0; i < arguments.size(); ++i) {
          // Splits the entry at its first " = ". If " As " comes before that point, the text
          // between them is the type. For "Optional ByRef n As Long = 5" the type is "Long" and
          // the default "5"; an entry with no As clause passes an empty type.
          const size_t equals = arguments[i].find(" = ");
          if (equals == std::string::npos) continue;
          const size_t as = arguments[i].find(" As ");
          const std::string type = as != std::string::npos && as < equals
                                       ? arguments[i].substr(as + 4, equals - as - 4)
                                       : std::string();
          if (builders::RefuseListedConstant(ListProcedureArguments, static_cast<int32_t>(i),
                                             arguments[i].substr(equals + 3), type, knows))
            return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] {
        // Only a Function whose return type is enabled but empty is refused; this is the case when
        // the type table holds no rows.
        if (!vb::EqualsNoCase(ComType.Text(), "Sub") && ComReturnValueType.Enabled() &&
            ComReturnValueType.Text().empty()) {
          mFunctions::myBreak(4, ComReturnValueType.Tag(), "", "");
          ComReturnValueType.SetFocus();
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] { return builders::CheckCodePage(txtDescription); },
      [&] { return CheckLines() ? Flow::Next : Flow::Exit; },
      [&] {
        // A second procedure of the name, or a member or control that bears it, does not
        // compile ("Ambiguous name detected").
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        // With no existing module to search, this check passes.
        if (!module || !builders::RefuseTakenName(txtName, txtName.Text(), *module))
          return Flow::Next;
        return Flow::Exit;
      },
      [&] {
        // A public procedure of a standard module (or of the module the builder adds) under a
        // name another standard module makes public: the calls of it that a third module holds
        // become ambiguous.
        auto component = builders::TargetComponent(*VBInstance, ComModule.Text());
        // Only a non-private procedure bound for a standard module, or for a component that does
        // not exist yet, is checked against the project. When there is no component, null is
        // passed as the module.
        if ((component && component->Type() != vbide::vbext_ct_StdModule) ||
            vb::EqualsNoCase(ComAccessibility.Text(), "Private"))
          return Flow::Next;
        return builders::RefuseProjectName(txtName, txtName.Text(), *VBInstance,
                                           component ? component->CodeModule().get() : nullptr)
                   ? Flow::Exit
                   : Flow::Next;
      },
  });
}

bool frmProcedureBuilder::CheckLines() {
  const std::string text = GeneratorTextMethod();
  const auto line = builders::FindLongLine(text);
  if (!line) return true;
  if (builders::RefuseLongHeaderLine(*line, txtDescription)) return false;
  if (!line->text.starts_with("'") && !line->text.starts_with("   'TODO") &&
      vb::Len(vb::Join(builders::ListEntries(ListProcedureArguments), ", ")) >
          vb::Len(txtName.Text())) {
    // The declaration, long by its arguments rather than by its name.
    builders::RefuseLongLine(&ListProcedureArguments, ListProcedureArguments.Tag(), line->length);
  } else {
    builders::RefuseLongLine(&txtName, txtName.Tag(), line->length);
  }
  return false;
}

Flow frmProcedureBuilder::Accepting(TracedProc& /*proc*/) {
  // With the header on, the caret moves past the six header lines onto the declaration; offset 0
  // leaves it on the first inserted line.
  const int32_t caretOffset = chkHeader.Value() == forms::vbChecked ? kHeaderLines : 0;
  mGlobals::InsertTextActiveVbComponent(*VBInstance, ComModule.Text(), GeneratorTextMethod(),
                                        mGlobals::kAppendAtEnd, "", 1, caretOffset);
  return Flow::Next;
}

}  // namespace brevanto
