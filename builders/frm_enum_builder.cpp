#include "builders/frm_enum_builder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "builders/constant_value.h"
#include "builders/frm_parameter_enum.h"
#include "core/code/declarations.h"
#include "core/code/mglobals.h"
#include "core/connect_interface.h"
#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "core/os/settings_options.h"
#include "platform/vb/strings.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmEnumBuilder";
// The Enum line follows the six header lines.
constexpr int32_t kHeaderLines = 6;

// The name of a member as its entry in the list writes it ("nn_Red = 1").
std::string MemberName(const std::string& entry) {
  return entry.substr(0, entry.find(' '));
}

// The value an entry gives its member, "" when it gives none.
std::string MemberValue(const std::string& entry) {
  const size_t equals = entry.find(" = ");
  return equals == std::string::npos ? std::string() : entry.substr(equals + 3);
}

// The names of the list's members, in its order.
std::vector<std::string> MemberNames(const forms::ListBox& list) {
  std::vector<std::string> names;
  for (const std::string& entry : builders::ListEntries(list)) names.push_back(MemberName(entry));
  return names;
}

}  // namespace

frmEnumBuilder::frmEnumBuilder()
    : CodeBuilder(kObject, "Enum Builder", 7095, 6495, "Create_Enum.htm", &IConnect::HideEnum) {
  LayOutPreview(RicViewEnumBuilder, 2535);

  C1EAll.Move(0, 2760, 7095, 3735);
  ComAccessibility.SetTag("Accessibility");
  ComAccessibility.SetStyle(forms::vbComboDropdownList);
  ComAccessibility.Move(1080, 120, 1935, 315);
  txtName.SetTag("Name");
  txtName.SetText("Name");
  txtName.Move(3720, 120, 3255, 315);
  ListParameters.SetTag("Members");
  ListParameters.Move(1080, 540, 4695, 1335);
  btmAdd.SetCaption("Add");
  btmAdd.Move(5880, 540, 1095, 315);
  btmDel.SetCaption("Del");
  btmDel.Move(5880, 880, 1095, 315);
  btmMoveUp.SetCaption(" Up");
  btmMoveUp.Move(5880, 1220, 1095, 315);
  btmMoveDown.SetCaption("Down");
  btmMoveDown.Move(5880, 1560, 1095, 315);
  txtDescription.SetTag("Description");
  txtDescription.Move(1080, 1980, 4695, 315);
  chkHeader.SetCaption("Header");
  chkHeader.Move(5880, 2010, 1095, 255);
  ComModule.SetTag("Module");
  ComModule.SetStyle(forms::vbComboDropdownList);
  ComModule.Move(1080, 2400, 5895, 315);
  LayOutButtons(btmOK, btmCancel, btmHelp, 3480, 3120);

  txtName.Change.Connect(PreviewOn("txtName_Change"));
  txtDescription.Change.Connect(PreviewOn("txtDescription_Change"));
  chkHeader.Click.Connect(PreviewOn("chkHeader_Click"));
  ComAccessibility.Click.Connect(PreviewOn("ComAccessibility_Click"));
  ComModule.Click.Connect(PreviewOn("ComModule_Click"));
  On(btmAdd.Click, &frmEnumBuilder::btmAdd_Click);
  On(btmDel.Click, &frmEnumBuilder::btmDel_Click);
  On(btmMoveUp.Click, &frmEnumBuilder::btmMoveUp_Click);
  On(btmMoveDown.Click, &frmEnumBuilder::btmMoveDown_Click);
}

frmEnumBuilder::~frmEnumBuilder() = default;

// ---- Opening and closing ---------------------------------------------------------------------

void frmEnumBuilder::Loading(TracedProc& proc) {
  proc.Do({
      [&] { LoadParametr(); },
      [&] { builders::FillModules(proc, ComModule, *VBInstance); },
  });
}

void frmEnumBuilder::LoadParametr() {
  TracedProc proc(kObject, "LoadParametr");
  proc.Run({
      [&] {
        builders::FillSelecting(ComAccessibility, mFunctions::ListOf({"", "Public", "Private"}),
                                options::ComAccessibilityEnum);
      },
      [&] { txtDescription.SetText(options::ReadText(options::txtDescriptionEnum)); },
      [&] { chkHeader.SetValue(options::ReadCheck(options::chkHeaderEnum)); },
  });
}

// ---- Members, preview and text -----------------------------------------------------------------

void frmEnumBuilder::ShowPreview() {
  mFunctions::ViewTextRichtextbox(RicViewEnumBuilder, GeneratorText());
}

void frmEnumBuilder::btmAdd_Click() {
  // Every Add opens a freshly loaded member dialog.
  auto dialog = std::make_unique<frmParameterEnum>();
  AddMember(
      *dialog, ListParameters, [] {}, [&] { Preview("btmAdd_Click"); });
}

void frmEnumBuilder::btmDel_Click() {
  TracedProc proc(kObject, "btmDel_Click");
  proc.Run({
      [&] { builders::ListDelete(ListParameters); },
      [&] { Preview("btmDel_Click"); },
  });
}

void frmEnumBuilder::btmMoveUp_Click() {
  TracedProc proc(kObject, "btmMoveUp_Click");
  proc.Run({
      [&] { builders::ListMoveUp(ListParameters); },
      [&] { Preview("btmMoveUp_Click"); },
  });
}

void frmEnumBuilder::btmMoveDown_Click() {
  TracedProc proc(kObject, "btmMoveDown_Click");
  proc.Run({
      [&] { builders::ListMoveDown(ListParameters); },
      [&] { Preview("btmMoveDown_Click"); },
  });
}

std::string frmEnumBuilder::GeneratorText() {
  builders::EnumSpec spec;
  TracedProc proc(kObject, "GeneratorText");
  proc.Run({
      [&] {
        spec.accessibility = ComAccessibility.Text();
        spec.name = txtName.Text();
        spec.members = builders::ListEntries(ListParameters);
        spec.description = txtDescription.Text();
        spec.header = chkHeader.Value() == forms::vbChecked;
      },
      [&] { builders::StampHeader(proc, spec.header, spec.date, spec.author); },
  });
  return builders::EnumText(spec);
}

// ---- Validation and the buttons ----------------------------------------------------------------

Flow frmEnumBuilder::Checking(TracedProc& proc) {
  return proc.Do({
      [&] { return builders::CheckMemberName(proc, txtName); },
      [&] {
        if (ListParameters.ListIndex() >= 0) return Flow::Next;
        ListParameters.SetFocus();
        mFunctions::myBreak(9, "", "", "");
        return Flow::Exit;
      },
      [&] {
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        for (size_t i = 0; i < members.size(); ++i) {
          const std::string name = MemberName(members[i]);
          const int32_t message = mFunctions::NameRuleMessage(name, true);
          if (message == 0) continue;
          ListParameters.SetListIndex(static_cast<int32_t>(i));
          ListParameters.SetFocus();
          mFunctions::myBreak(message, message == 3 ? name : "", "", "");
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] {
        // What the IDE refuses in a member's name, and characters of a member's value the
        // modules cannot hold.
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        for (size_t i = 0; i < members.size(); ++i) {
          const std::string name = MemberName(members[i]);
          std::string detail;
          if (mFunctions::IdeNameMessage(name, mFunctions::kMaxNameLength, detail) == 0 &&
              mFunctions::OutsideCodePage(members[i]).empty())
            continue;
          ListParameters.SetListIndex(static_cast<int32_t>(i));
          if (mFunctions::CheckIdeName(ListParameters, name, ListParameters.Tag(),
                                       mFunctions::kMaxNameLength))
            mFunctions::CheckCodePage(&ListParameters, members[i], ListParameters.Tag());
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] {
        // Two members of one name, whatever their letter case, do not compile.
        return builders::RefuseRepeatedName(ListParameters, MemberNames(ListParameters))
                   ? Flow::Exit
                   : Flow::Next;
      },
      [&] {
        // Each member's value is a Long constant of what the module knows: its own constants
        // and Enum members, the other members of this Enum, the project's and the libraries'.
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        const builders::KnowsConstant known = builders::ConstantsOf(*VBInstance, module.get());
        for (size_t i = 0; i < members.size(); ++i) {
          const size_t equals = members[i].find(" = ");
          if (equals == std::string::npos) continue;
          const std::string own = MemberName(members[i]);
          auto knows = [&](std::string_view name) {
            if (vb::EqualsNoCase(name, own)) return false;
            for (const std::string& other : members)
              if (vb::EqualsNoCase(MemberName(other), name)) return true;
            return known(name);
          };
          if (builders::RefuseListedConstant(ListParameters, static_cast<int32_t>(i),
                                             members[i].substr(equals + 3), "Long", knows))
            return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] {
        // A member without a value takes the one after the member above it.
        std::vector<std::string> values;
        for (const std::string& entry : builders::ListEntries(ListParameters))
          values.push_back(MemberValue(entry));
        return builders::RefuseEnumValues(ListParameters, MemberNames(ListParameters), values)
                   ? Flow::Exit
                   : Flow::Next;
      },
      [&] { return builders::CheckCodePage(txtDescription); },
      [&] {
        const std::string text = GeneratorText();
        const auto line = builders::FindLongLine(text);
        if (!line) return Flow::Next;
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        const auto member = std::find(members.begin(), members.end(), line->text.substr(3));
        if (line->text.starts_with("   ") && member != members.end()) {
          ListParameters.SetListIndex(static_cast<int32_t>(member - members.begin()));
          builders::RefuseLongLine(&ListParameters, ListParameters.Tag(), line->length);
        } else if (!builders::RefuseLongHeaderLine(*line, txtDescription)) {
          builders::RefuseLongLine(&txtName, txtName.Tag(), line->length);
        }
        return Flow::Exit;
      },
      [&] {
        // The target module's own names (an Enum is a type, as a Type is), and an Enum, Type or
        // Const the whole project sees: a second one of the name is ambiguous.
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        const std::string name = txtName.Text();
        if (module && builders::RefuseTakenName(txtName, name, *module, true)) return Flow::Exit;
        auto project = VBInstance->ActiveVBProject();
        const std::string declarer =
            project
                ? declarations::ProjectDeclarer(*project, name,
                                                {declarations::Kind::Enum, declarations::Kind::Type,
                                                 declarations::Kind::Constant},
                                                module.get())
                : std::string();
        if (declarer.empty()) return Flow::Next;
        builders::RefuseExistingMember(txtName, name, declarer);
        return Flow::Exit;
      },
      [&] {
        // A member is a name of the module as a constant is: one the module gives a procedure, a
        // variable, a constant, a Declare or another Enum's member, or a control of its form
        // bears, is ambiguous.
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        if (!module) return Flow::Next;
        return builders::RefuseTakenListedName(ListParameters, MemberNames(ListParameters), *module)
                   ? Flow::Exit
                   : Flow::Next;
      },
      [&] {
        // The members of a public Enum are names of the whole project: one that another
        // component makes public already (a public Function, another public Enum's member)
        // makes the code that names it ambiguous.
        if (vb::EqualsNoCase(ComAccessibility.Text(), "Private")) return Flow::Next;
        auto module = builders::TargetModule(*VBInstance, ComModule.Text());
        const std::vector<std::string> members = builders::ListEntries(ListParameters);
        for (size_t i = 0; i < members.size(); ++i) {
          const std::string member = MemberName(members[i]);
          const std::string declarer =
              builders::ProjectNameDeclarer(*VBInstance, member, module.get());
          if (declarer.empty()) continue;
          ListParameters.SetListIndex(static_cast<int32_t>(i));
          builders::RefuseExistingMember(ListParameters, member, declarer);
          return Flow::Exit;
        }
        return Flow::Next;
      },
  });
}

Flow frmEnumBuilder::Accepting(TracedProc& /*proc*/) {
  const int32_t caretOffset = chkHeader.Value() == forms::vbChecked ? kHeaderLines : 0;
  mGlobals::InsertTextActiveVbComponent(*VBInstance, ComModule.Text(), GeneratorText(),
                                        mGlobals::kAfterDeclarations, "", 1, caretOffset);
  return Flow::Next;
}

}  // namespace brevanto
