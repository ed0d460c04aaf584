#include "builders/frm_property_builder.h"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "builders/builder_support.h"
#include "core/code/declarations.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/settings_options.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "storage/sql_types.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmPropertyBuilder";
// The first procedure's declaration follows the member variable, an empty line and the six
// header lines.
constexpr int32_t kHeaderCaretOffset = 8;
// A procedure of the property that the module has, which the new ones would not agree with.
constexpr const char* kDisagreeingType =
    "The \"{0}\" component has a {1} of the \"{2}\" type: a {3} of the \"{4}\" type does not "
    "agree with it. Choose the \"{2}\" type, or another name.";
constexpr const char* kDisagreeingArguments =
    "The \"{0}\" component has a {1} with the arguments ({2}): a {3} without them does not agree "
    "with it. Choose another name.";

}  // namespace

frmPropertyBuilder::frmPropertyBuilder()
    : CodeBuilder(kObject, "Property Builder", 7095, 6735, "Property_Builder.htm",
                  &IConnect::HidePropertyBuilder) {
  LayOutPreview(RicViewPropertyBuilder, 2895);

  C1EAll.Move(0, 3120, 7095, 3615);
  ComAccessibility.SetTag("Accessibility");
  ComAccessibility.SetStyle(forms::vbComboDropdownList);
  ComAccessibility.Move(1680, 120, 1935, 315);
  ComStatic.SetTag("Static");
  ComStatic.SetStyle(forms::vbComboDropdownList);
  ComStatic.Move(4680, 120, 2295, 315);
  chkGet.SetCaption("Get");
  chkGet.SetValue(forms::vbChecked);
  chkGet.Move(1680, 540, 1215, 255);
  chkLetSet.SetCaption("Let/Set");
  chkLetSet.SetValue(forms::vbChecked);
  chkLetSet.Move(3000, 540, 1215, 255);
  txtName.SetTag("Name");
  txtName.SetText("Name");
  txtName.Move(1680, 900, 5295, 315);
  ComValueType.SetTag("Value Type");
  ComValueType.SetStyle(forms::vbComboDropdownList);
  ComValueType.Move(1680, 1320, 5295, 315);
  txtMemberVariable.SetTag("Member Variable");
  txtMemberVariable.SetText("MemberVariable");
  txtMemberVariable.Move(1680, 1740, 4095, 315);
  chkHeader.SetCaption("Header");
  chkHeader.SetValue(forms::vbChecked);
  chkHeader.Move(5880, 1770, 1095, 255);
  ComModule.SetTag("Module");
  ComModule.SetStyle(forms::vbComboDropdownList);
  ComModule.Move(1680, 2160, 5295, 315);
  txtDescription.SetTag("Description");
  txtDescription.SetText("Description");
  txtDescription.Move(1680, 2580, 5295, 315);
  LayOutButtons(btmOK, btmCancel, btmHelp, 3480, 3060);

  ComValueType.Click.Connect([this] { TakeTypePrefix("ComValueType_Click"); });
  txtName.Change.Connect([this] { TakeTypePrefix("txtName_Change"); });
  chkGet.Click.Connect(PreviewOn("chkGet_Click"));
  chkLetSet.Click.Connect(PreviewOn("chkLetSet_Click"));
  chkHeader.Click.Connect(PreviewOn("chkHeader_Click"));
  ComAccessibility.Click.Connect(PreviewOn("ComAccessibility_Click"));
  ComStatic.Click.Connect(PreviewOn("ComStatic_Click"));
  ComModule.Click.Connect(PreviewOn("ComModule_Click"));
  txtDescription.Change.Connect(PreviewOn("txtDescription_Change"));
  txtMemberVariable.Change.Connect(PreviewOn("txtMemberVariable_Change"));
}

frmPropertyBuilder::~frmPropertyBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmPropertyBuilder::Loading(TracedProc& proc) {
  proc.Do({
      [&] { mDataType = std::make_unique<CSQLDataType>(); },
      [&] { LoadParametr(); },
      [&] { builders::FillModules(proc, ComModule, *VBInstance); },
      [&] { ViewTextRichtextboxWindow(); },
  });
}

void frmPropertyBuilder::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] { mTypes = mDataType->GetAllTypeMemberVariable(vb::Variant("")); },
      [&] {
        builders::FillSelecting(ComStatic, mFunctions::ListOf({"", "Static"}),
                                options::ComStaticProperty);
      },
      [&] {
        builders::FillSelecting(ComAccessibility,
                                mFunctions::ListOf({"", "Public", "Private", "Friend"}),
                                options::ComAccessibilityProperty);
      },
      [&] {
        // An empty member type table is a state the settings dialog can leave: the list stays
        // empty and OK asks for a value type.
        vb::Variant names;
        if (mTypes.IsArray()) {
          const vb::Array& rows = mTypes.GetArray();
          vb::Array list(0, rows.UBound(1));
          for (int32_t row = 0; row <= rows.UBound(1); ++row) list(row) = rows(row, 0);
          names = vb::Variant(std::move(list));
        }
        builders::FillSelecting(ComValueType, names, options::ComValueTipeProperty);
      },
      [&] { chkGet.SetValue(options::ReadCheck(options::chkGet)); },
      [&] { chkLetSet.SetValue(options::ReadCheck(options::chkLetSet)); },
      [&] { txtDescription.SetText(options::ReadText(options::txtDescriptionProperty)); },
      [&] { chkHeader.SetValue(options::ReadCheck(options::chkHeaderProperty)); },
  });
}

void frmPropertyBuilder::Release() {
  mDataType.reset();
}

// ---- Inputs, preview and text ------------------------------------------------------------------

std::string frmPropertyBuilder::PrefixOf(int32_t row) const {
  if (!mTypes.IsArray() || row < 0 || row > mTypes.GetArray().UBound(1)) return {};
  // A type added in the settings dialog has no prefix until one is typed in: Null.
  const vb::Variant& prefix = mTypes.GetArray()(row, 1);
  return prefix.IsNull() ? std::string() : prefix.ToString();
}

void frmPropertyBuilder::TakeTypePrefix(const char* procName) {
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] {
        // With no type chosen there is no prefix to take: the box keeps what it holds.
        if (ComValueType.ListIndex() >= 0)
          txtMemberVariable.SetText(PrefixOf(ComValueType.ListIndex()));
      },
      [&] { ViewTextRichtextboxWindow(); },
  });
}

void frmPropertyBuilder::ShowPreview() {
  ViewTextRichtextboxWindow();
}

void frmPropertyBuilder::ViewTextRichtextboxWindow() {
  TracedProc proc(kObject, "ViewTextRichtextboxWindow");
  proc.Run([&] {
    const builders::PropertyText text = GeneratorTextProperty();
    builders::ShowCodePreview(RicViewPropertyBuilder, text.declaration + text.procedures);
  });
}

builders::PropertyText frmPropertyBuilder::GeneratorTextProperty() {
  builders::PropertySpec spec;
  TracedProc proc(kObject, "GeneratorTextProperty");
  proc.Run({
      [&] {
        spec.accessibility = ComAccessibility.Text();
        spec.statik = ComStatic.Text();
        spec.get = chkGet.Value() == forms::vbChecked;
        spec.letSet = chkLetSet.Value() == forms::vbChecked;
        spec.name = txtName.Text();
        spec.valueType = ComValueType.Text();
        spec.memberVariable = txtMemberVariable.Text();
        // With no type chosen, the parameter takes the first type's prefix.
        spec.parameter = PrefixOf(ComValueType.ListIndex() >= 0 ? ComValueType.ListIndex() : 0);
        spec.header = chkHeader.Value() == forms::vbChecked;
        spec.description = txtDescription.Text();
      },
      [&] { builders::StampHeader(proc, spec.header, spec.date, spec.author); },
  });
  return builders::PropertyCode(spec);
}

// ---- Validation and the buttons ----------------------------------------------------------------

Flow frmPropertyBuilder::Checking(TracedProc& proc) {
  return proc.Do({
      [&] { return builders::CheckMemberName(proc, txtName); },
      [&] {
        return mFunctions::CheckNameField(txtMemberVariable, txtMemberVariable.Text(),
                                          txtMemberVariable.Tag(), true)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        // The member variable is named by the prefix and the property's name together.
        return mFunctions::CheckIdeName(txtMemberVariable,
                                        txtMemberVariable.Text() + txtName.Text(),
                                        txtMemberVariable.Tag(), mFunctions::kMaxNameLength)
                   ? Flow::Next
                   : Flow::Exit;
      },
      [&] {
        // The writing procedure's parameter is named by the type's prefix: without a type, or
        // with a type whose prefix is empty, it would have no name.
        if (ComValueType.ListIndex() >= 0 && !PrefixOf(ComValueType.ListIndex()).empty())
          return Flow::Next;
        ComValueType.SetFocus();
        mFunctions::myBreak(4, ComValueType.Tag(), "", "");
        return Flow::Exit;
      },
      [&] { return builders::CheckCodePage(txtDescription); },
      [&] {
        const builders::PropertyText parts = GeneratorTextProperty();
        const std::string text = parts.declaration + parts.procedures;
        const auto line = builders::FindLongLine(text);
        if (!line) return Flow::Next;
        if (!builders::RefuseLongHeaderLine(*line, txtDescription))
          builders::RefuseLongLine(&txtName, txtName.Tag(), line->length);
        return Flow::Exit;
      },
      [&] {
        // A property the module has already: the procedures that would come twice, a Sub or
        // Function or a variable of the name (a public variable is a property too), a control
        // of the form, or the member variable under any of them.
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        if (!module) return Flow::Next;
        const std::string name = txtName.Text();
        const bool letSet = chkLetSet.Value() == forms::vbChecked;
        const bool get = chkGet.Value() == forms::vbChecked;
        if (builders::DeclaresProcedure(*module, name, {0, letSet ? 2 : 1, get ? 3 : 0}) ||
            builders::DeclaresMember(*module, name)) {
          builders::RefuseExistingMember(txtName, name, *module);
          return Flow::Exit;
        }
        if (builders::RefuseControlName(txtName, name, *module)) return Flow::Exit;
        const std::string variable = txtMemberVariable.Text() + name;
        return builders::RefuseTakenName(txtMemberVariable, variable, *module) ? Flow::Exit
                                                                               : Flow::Next;
      },
      [&] {
        // A public property of a standard module under a name another standard module makes
        // public, as a public procedure: the calls of it that a third module holds become
        // ambiguous.
        auto component = builders::TargetComponent(*VBInstance, ComModule.Text());
        if (!component || component->Type() != vbide::vbext_ct_StdModule ||
            vb::EqualsNoCase(ComAccessibility.Text(), "Private"))
          return Flow::Next;
        return builders::RefuseProjectName(txtName, txtName.Text(), *VBInstance,
                                           component->CodeModule().get())
                   ? Flow::Exit
                   : Flow::Next;
      },
      [&] {
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        return module && RefuseDisagreeing(*module) ? Flow::Exit : Flow::Next;
      },
  });
}

bool frmPropertyBuilder::RefuseDisagreeing(const vbide::CodeModule& module) {
  using vb::code::ProcKind;
  const std::string name = txtName.Text();
  const std::string type = ComValueType.Text();
  const bool get = chkGet.Value() == forms::vbChecked;
  // The builder always writes a Let or a Set; a Get when asked.
  const char* writer = chkLetSet.Value() == forms::vbChecked ? "Property Set" : "Property Let";
  bool refused = false;
  declarations::ForEachProcedure(
      module, [&](const vb::code::ProcDeclaration& declaration, std::string_view line) {
        const bool existingGet = declaration.kind == ProcKind::PropertyGet;
        if ((!existingGet && declaration.kind != ProcKind::PropertyLet &&
             declaration.kind != ProcKind::PropertySet) ||
            !vb::EqualsNoCase(declaration.name, name))
          return false;
        const declarations::Signature signature = declarations::ReadSignature(line);
        // A Get's arguments are all the property's; a Let's or Set's last one is the value.
        std::vector<std::string> arguments = signature.parameters;
        std::string existingType = signature.returns;
        if (!existingGet && !arguments.empty()) {
          existingType = arguments.back();
          arguments.pop_back();
        }
        // What the builder writes beside it: the writer beside a Get, and the Get (when asked)
        // beside a Let or Set, agree with it in type; any of them in arguments, of which it writes
        // none.
        const bool typed = existingGet || get;
        const char* meeting = existingGet || !get ? writer : "Property Get";
        const char* kind = existingGet                                 ? "Property Get"
                           : declaration.kind == ProcKind::PropertyLet ? "Property Let"
                                                                       : "Property Set";
        const std::string existing = fmt::format("{} {}", kind, declaration.name);
        if (!arguments.empty()) {
          txtName.SetFocus();
          forms::MsgBox(fmt::format(kDisagreeingArguments, module.Name(), existing,
                                    vb::Join(arguments, ", "), meeting),
                        forms::vbOKOnly + forms::vbExclamation, "Brevanto");
          refused = true;
        } else if (typed && !declarations::SameType(existingType, type)) {
          ComValueType.SetFocus();
          forms::MsgBox(
              fmt::format(kDisagreeingType, module.Name(), existing, existingType, meeting, type),
              forms::vbOKOnly + forms::vbExclamation, "Brevanto");
          refused = true;
        }
        return refused;
      });
  return refused;
}

Flow frmPropertyBuilder::Accepting(TracedProc& /*proc*/) {
  const builders::PropertyText text = GeneratorTextProperty();
  const int32_t caretOffset = chkHeader.Value() == forms::vbChecked ? kHeaderCaretOffset : 0;
  mGlobals::InsertTextActiveVbComponent(*VBInstance, ComModule.Text(),
                                        text.declaration + text.procedures,
                                        mGlobals::kAfterDeclarations, "", 1, caretOffset);
  return Flow::Next;
}

}  // namespace brevanto
