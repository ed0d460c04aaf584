#include "host/player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "addin/identity.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/system/services.h"
#include "platform/system/write_batch.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/ide_services.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/toolbox.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/timer.h"

namespace host {

namespace {

// Where a bar or pop-up sits, as a click path names it: "Brevanto/Modifiers".
std::string PathOf(vbide::CommandBar& bar) {
  if (auto* owner = bar.PopupOwner()) return PathOf(owner->Parent()) + "/" + owner->Caption();
  return bar.Name();
}

// Whether a person can see the control: it, the pop-ups it sits in and their bar are visible.
bool Shown(vbide::CommandBarControl& control) {
  vbide::CommandBarControl* current = &control;
  while (current) {
    if (!current->Visible()) return false;
    vbide::CommandBar& bar = current->Parent();
    current = bar.PopupOwner();
    if (!current && !bar.Visible()) return false;
  }
  return true;
}

// The component of that name in the open projects, or none.
std::shared_ptr<vbide::VBComponent> FindComponent(vbide::VBE& vbe, const std::string& name) {
  for (const auto& project : vbe.VBProjects()) {
    for (const auto& item : project->VBComponents()) {
      if (vb::EqualsNoCase(item->Name(), name)) return item;
    }
  }
  return nullptr;
}

// Why no component of that name is found: the names the open projects have, nearest first.
std::string NoComponent(vbide::VBE& vbe, const std::string& name) {
  std::vector<std::string> names;
  for (const auto& project : vbe.VBProjects())
    for (const auto& item : project->VBComponents()) names.push_back(item->Name());
  if (names.empty()) return fmt::format("no open project has a component {}: none is open", name);
  return fmt::format("no open project has a component {}; the components: {}", name,
                     vb::NearestQuoted(name, std::move(names)));
}

// "ActiveX component can't create object": an add-in library that cannot be loaded.
constexpr int32_t kCantCreateObject = 429;

constexpr std::pair<const char*, int32_t> kComponentKinds[] = {
    {"module", vbide::vbext_ct_StdModule},
    {"class", vbide::vbext_ct_ClassModule},
    {"form", vbide::vbext_ct_VBForm},
    {"mdiform", vbide::vbext_ct_VBMDIForm},
    {"usercontrol", vbide::vbext_ct_UserControl},
    {"propertypage", vbide::vbext_ct_PropPage},
    {"userdocument", vbide::vbext_ct_DocObject}};

int32_t ComponentKind(const std::string& kind) {
  for (const auto& [word, type] : kComponentKinds) {
    if (vb::EqualsNoCase(kind, word)) return type;
  }
  return 0;
}

// The IDE's wording of error 5 goes where it says more after it: what the person needs is that.
constexpr std::string_view kInvalidCall = "Invalid procedure call or argument: ";

bool SaysMore(const std::string& description) {
  return description.rfind(kInvalidCall, 0) == 0;
}

std::string Detail(const vb::Error& e) {
  if (e.Number() == vb::err::kInvalidProcedureCall && SaysMore(e.Description()))
    return e.Description().substr(kInvalidCall.size());
  return fmt::format("run-time error {}: {}", e.Number(), e.Description());
}

// Why a name is not a valid one for a control or a component (`whose`: "a control's"), which
// the IDE's run-time error 380 tells only as "Invalid property value": the rule it breaks.
std::string NotAValidName(const std::string& name, std::string_view whose) {
  std::string rule;
  const auto first = static_cast<unsigned char>(name.front());
  const auto odd = std::find_if(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x80 && !std::isalnum(c) && c != '_';
  });
  if (first < 0x80 && !std::isalpha(first)) {
    rule = fmt::format("it begins with \"{}\", and a name begins with a letter", name.front());
  } else if (odd != name.end()) {
    rule = fmt::format("it holds \"{}\", and a name holds letters, digits and _ only", *odd);
  } else if (vb::code::IsReservedWord(name)) {
    rule = "it is a word of the language, which names nothing of the program";
  } else {
    rule = fmt::format("it has {} characters, and {} name has at most 40", vb::utf8::Count(name),
                       whose);
  }
  return fmt::format("\"{}\" is not a valid name: {}; choose another name", name, rule);
}

// Why the IDE refused a control's new name, which its run-time error 380 tells only as "Invalid
// property value": a name that is no name, and which rule it breaks, or a name the form already
// gives the form itself or another control.
std::string WhyNotAName(vbide::VBForm& designer, const vbide::VBControl& control,
                        const std::string& name) {
  if (!vbide::IsValidComponentName(name)) return NotAValidName(name, "a control's");
  if (vb::EqualsNoCase(designer.Root().Name(), name)) {
    return fmt::format("\"{}\" is in use: it is the name of the {} itself; choose another name",
                       name, designer.Root().ClassName());
  }
  for (const auto& other : designer.VBControls()) {
    if (other.get() == &control || !vb::EqualsNoCase(other->Name(), name)) continue;
    return fmt::format("\"{}\" is in use: the form's {} {} has it; choose another name", name,
                       other->ClassName(), other->Name());
  }
  return {};
}

// Why the IDE refused a component's new name (run-time error 380 or 32813, which do not say):
// a name that is no name, or whose it is in the project.
std::string WhyNotAComponentName(vbide::VBProject& project, const vbide::VBComponent& component,
                                 const std::string& name) {
  if (!vbide::IsValidComponentName(name)) return NotAValidName(name, "a component's");
  if (vb::EqualsNoCase(project.Name(), name)) {
    return fmt::format("\"{}\" is in use: it is the name of the project {}; choose another name",
                       name, project.Name());
  }
  for (const auto& other : project.VBComponents()) {
    if (other.get() == &component || !vb::EqualsNoCase(other->Name(), name)) continue;
    const char* kind = "component";
    for (const auto& [word, type] : kComponentKinds)
      if (type == other->Type()) kind = word;
    return fmt::format("\"{}\" is in use: the project's {} {} has it; choose another name", name,
                       kind, other->Name());
  }
  if (project.IsLeftOutName(name)) {
    return fmt::format(
        "\"{}\" is in use: the project file lists a component of that name whose file was not "
        "found; choose another name",
        name);
  }
  return {};
}

// The project explorer's document when its tool window is shown: a form of the add-in's.
forms::Form* ShownExplorer(vbide::VBE& vbe) {
  if (!vbe.Windows()) return nullptr;
  for (int32_t i = 1; i <= vbe.Windows()->Count(); ++i) {
    auto window = vbe.Windows()->Item(i);
    if (window->Closed() || !window->Visible()) continue;
    auto* form = dynamic_cast<forms::Form*>(window->DocumentObject().get());
    if (form && form->Name() == "udProjectExplorer") return form;
  }
  return nullptr;
}

// The first row shown whose text is `text`, -1 for none.
int32_t ShownRow(const forms::VSFlexGrid& grid, const std::string& text) {
  for (int32_t row = 0; row < grid.Rows(); ++row) {
    if (!grid.RowHidden(row) && grid.TextMatrix(row, 0) == text) return row;
  }
  return -1;
}

// The texts of the rows shown, for a person who named one that is not.
std::vector<std::string> ShownRows(const forms::VSFlexGrid& grid) {
  std::vector<std::string> rows;
  for (int32_t row = 0; row < grid.Rows(); ++row)
    if (!grid.RowHidden(row)) rows.push_back(grid.TextMatrix(row, 0));
  return rows;
}

// The lines of a code window's module, as the window shows them.
std::vector<std::string> LinesShown(vbide::CodePane& pane) {
  std::vector<std::string> lines;
  auto module = pane.CodeModule();
  for (int32_t i = 1; i <= module->CountOfLines(); ++i) lines.push_back(module->Lines(i, 1));
  return lines;
}

// The code window in front and its lines, as the person sees them before a click.
struct CodeSight {
  std::shared_ptr<vbide::CodePane> pane;
  std::vector<std::string> lines;
};

CodeSight LookAtCode(vbide::VBE& vbe) {
  CodeSight sight;
  auto pane = vbe.ActiveCodePane();
  if (!pane || !pane->IsOpen()) return sight;
  sight.pane = pane;
  sight.lines = LinesShown(*pane);
  return sight;
}

// What the window's selection shows: the caret, or the text selected.
std::string SelectionOf(vbide::CodePane& pane) {
  int32_t line = 0, column = 0, endLine = 0, endColumn = 0;
  pane.GetSelection(line, column, endLine, endColumn);
  if (line == endLine && column == endColumn)
    return fmt::format("caret at line {}, column {}", line, column);
  if (line == endLine) {
    const std::string text = pane.CodeModule()->Lines(line, 1);
    const auto from = static_cast<size_t>(std::max(column, 1) - 1);
    const std::string selected =
        from < text.size() ? text.substr(from, static_cast<size_t>(endColumn - column)) : "";
    return fmt::format("\"{}\" selected at line {}", selected, line);
  }
  return fmt::format("selection from line {}, column {} to line {}, column {}", line, column,
                     endLine, endColumn);
}

std::string LinesNamed(size_t first, size_t count) {
  return count == 1 ? fmt::format("line {}", first)
                    : fmt::format("lines {} to {}", first, first + count - 1);
}

// What a click that showed nothing else did to the code window that was in front: the lines it
// put in, numbered as the window numbers them, and what is selected; or that it put nothing.
std::vector<std::string> CodeReport(const CodeSight& before) {
  if (!before.pane) return {"no code window is in front: nothing put in"};
  const std::string window = "code window " + before.pane->Window().Caption();
  const std::vector<std::string> after = LinesShown(*before.pane);
  const std::string selection = SelectionOf(*before.pane);
  if (after == before.lines) return {fmt::format("{}: nothing put in, {}", window, selection)};
  // The lines the click changed lie between what stayed at the top and what stayed at the end.
  size_t top = 0;
  while (top < before.lines.size() && top < after.size() && before.lines[top] == after[top]) ++top;
  size_t bottom = 0;
  while (bottom < before.lines.size() - top && bottom < after.size() - top &&
         before.lines[before.lines.size() - 1 - bottom] == after[after.size() - 1 - bottom])
    ++bottom;
  const size_t added = after.size() - top - bottom;
  const size_t removed = before.lines.size() - top - bottom;
  std::string what;
  if (added == 0) {
    what = LinesNamed(top + 1, removed) + " taken out";
  } else {
    what = LinesNamed(top + 1, added) + " put in";
    if (removed > 0) what += " in place of " + LinesNamed(top + 1, removed);
  }
  std::vector<std::string> report{fmt::format("{}: {}, {}", window, what, selection)};
  const size_t width = fmt::format("{}", top + added).size();
  // Each line as the window shows it: the blanks at its end are not seen.
  for (size_t i = top; i < top + added; ++i) {
    const std::string_view text = vb::code::TrimRight(after[i]);
    report.push_back(fmt::format("  {:>{}} |{}{}", i + 1, width, text.empty() ? "" : " ", text));
  }
  return report;
}

}  // namespace

// Prints what the person sees: the forms' transcript as it happens, and the toolbars and menus
// the add-in made or removed, once they have their captions.
class Player::Transcript : public forms::TranscriptObserver, public vbide::CommandBars::Observer {
 public:
  explicit Transcript(std::ostream& out) : mOut(out) { forms::User::Get().AddObserver(this); }
  ~Transcript() override { forms::User::Get().RemoveObserver(this); }

  void OnTranscript(const forms::TranscriptEntry& entry) override {
    Flush();
    Line(entry.ToString());
  }

  // A window the add-in keeps up while it works (the progress window) tells the person what it
  // is doing through its labels: each text they show is printed, one line each.
  // Such texts come by the thousand while a command runs (one a procedure), so they are not
  // pushed out one by one: on a terminal each line still shows as it is printed, and into a
  // file they go a block at a time.
  void OnLabelShows(const forms::Label& label) override {
    if (label.Caption().empty()) return;
    Flush();
    mOut << fmt::format("  {} {} shows \"{}\"\n", label.Parent()->Name(), label.QualifiedName(),
                        label.Caption());
  }

  void BarAdded(vbide::CommandBar& bar) override { mNew.push_back({bar.shared_from_this(), {}}); }
  void BarDeleted(vbide::CommandBar& bar) override {
    Flush();
    Line(fmt::format("toolbar \"{}\" deleted", bar.Name()));
  }
  void ControlAdded(vbide::CommandBarControl& control) override {
    if (control.Type() == vbide::msoControlPopup) {
      mNew.push_back({{}, control.shared_from_this()});
    }
  }

  // A component is reported once the command that added it is through, under the name it
  // ended up with; one that the command took away again is not reported.
  void ComponentAdded(const std::shared_ptr<vbide::VBComponent>& component) {
    mNewComponents.push_back(component);
  }

  // Reports the bars, pop-ups and components made since the last time that still exist.
  void Flush() {
    for (auto& made : std::exchange(mNewComponents, {})) {
      auto component = made.lock();
      auto project = component ? component->Project() : nullptr;
      if (project)
        Line(fmt::format("component {} added to {}", component->Name(), project->Name()));
    }
    auto pending = std::exchange(mNew, {});
    for (auto& item : pending) {
      if (auto bar = item.bar.lock(); bar && !bar->Deleted()) {
        Line(fmt::format("toolbar \"{}\" created", bar->Name()));
      } else if (auto popup = item.popup.lock(); popup && !popup->Deleted()) {
        Line(fmt::format("menu \"{}\" created", PathOf(popup->DropDown())));
      }
    }
  }

  void Line(const std::string& text) {
    mOut << text << '\n' << std::flush;
    ++mPrinted;
  }
  // How many lines were printed so far, for an action that shows the person nothing else.
  size_t Printed() const { return mPrinted; }

 private:
  struct Made {
    std::weak_ptr<vbide::CommandBar> bar;
    std::weak_ptr<vbide::CommandBarControl> popup;
  };
  std::ostream& mOut;
  size_t mPrinted = 0;
  std::vector<Made> mNew;
  std::vector<std::weak_ptr<vbide::VBComponent>> mNewComponents;
};

Player::Player(std::ostream& out, std::filesystem::path baseFolder)
    : mOut(out), mBase(std::move(baseFolder)), mClockWasManual(win::Clock::IsManual()) {
  // Nobody waits at a screen for a scenario: time passes where the script lets it pass (the
  // person's pauses, "wait"), and the timers due in it fire in order without sleeping. The
  // clock starts at the machine's tick count.
  win::Clock::UseManualClock(win::GetTickCount64());
  mVbe = vbide::VBE::Create();
  vbide::AttachIdeServices(*mVbe);
  mTranscript = std::make_unique<Transcript>(out);
  mVbe->CommandBars()->SetObserver(mTranscript.get());
  mJournalSeen = sys::Journal().size();
  // What the IDE's project window would show of the commands a scenario clicks.
  mComponentEvents = mVbe->Events().VBComponentsEvents();
  mComponentAdded =
      mComponentEvents->ItemAdded.Connect([this](std::shared_ptr<vbide::VBComponent> component) {
        mTranscript->ComponentAdded(component);
      });
}

Player::~Player() {
  Close();
  if (mVbe->CommandBars()) mVbe->CommandBars()->SetObserver(nullptr);
  mVbe.reset();
  if (!mClockWasManual) win::Clock::UseRealClock();
}

vbide::VBE& Player::Ide() {
  return *mVbe;
}

std::string Player::Named(const std::filesystem::path& path) const {
  const auto relative = path.lexically_relative(mBase);
  if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
  return path.string();
}

bool Player::AddInConnected() const {
  if (!mVbe->Addins()) return false;
  for (const auto& addIn : *mVbe->Addins())
    if (addIn->ProgId() == brevanto::kConnectProgId && addIn->Connect()) return true;
  return false;
}

std::string Player::NoSuchCommand(const std::string& path, const std::string& description) const {
  const std::string bar = path.substr(0, path.find('/'));
  if (!AddInConnected() && !mVbe->CommandBars()->Find(bar)) {
    return fmt::format(
        "there is no bar \"{}\": the add-in is not connected (put \"connect\" "
        "before this line)",
        bar);
  }
  // The IDE's own wording goes; what the person needs is what is there instead.
  return SaysMore(description) ? description.substr(kInvalidCall.size()) : description;
}

// Of a path the script names that is not there, the file it most likely means, as a person used
// to Windows writes it: with "\" between its folders, or in another case. Empty when there is
// none.
std::string Player::NearlyNamed(const std::string& written) const {
  // Quoted as a command line wants a path with blanks: the rest of the line is the path here.
  if (written.size() >= 2 && (written.front() == '"' || written.front() == '\'') &&
      written.back() == written.front()) {
    const std::string bare = written.substr(1, written.size() - 2);
    constexpr std::string_view kNoQuotes =
        "a path in a script is written without quotes, blanks and all";
    std::error_code ec;
    if (!bare.empty() && std::filesystem::exists(Resolve(bare), ec))
      return fmt::format("; there is {}: {}", bare, kNoQuotes);
    return fmt::format("; {}{}", kNoQuotes, NearlyNamed(bare));
  }
  const std::string slashed = sys::NativePath(written);
  const bool separators = slashed != written;
  std::filesystem::path found = std::filesystem::path(slashed).is_absolute() ? "/" : "";
  std::error_code ec;
  for (const auto& part : std::filesystem::path(slashed).relative_path()) {
    const std::filesystem::path folder = Resolve(found.empty() ? "." : found.string());
    const std::string name = sys::FindNameNoCase(folder.string(), part.string());
    if (name.empty()) return {};
    found /= name;
  }
  if (!std::filesystem::is_regular_file(Resolve(found.string()), ec)) return {};
  const std::string there = found.generic_string();
  if (there == written) return {};
  if (there == slashed && separators)
    return fmt::format("; there is {}: a path in a script separates its folders with /", there);
  return fmt::format("; there is {}, which differs in case (file names here do){}", there,
                     separators ? ", and a path in a script separates its folders with /" : "");
}

std::filesystem::path Player::Resolve(const std::string& path) const {
  std::filesystem::path p(path);
  return p.is_absolute() ? p : mBase / p;
}

void Player::Play(const std::vector<Action>& actions) {
  // The form scripts of an earlier play were checked at its end, and its actions are gone.
  mFormScripts.clear();
  for (const auto& action : actions) {
    mTranscript->Flush();
    mTranscript->Line("> " + Describe(action));
    // The settings the action changes reach the hive in one write, before the next action.
    reg::ChangeGroup settings;
    sys::TakeUnflushedChanges();
    sys::TakeSaveNotes();
    try {
      Run(action);
      TellSaveNotes();
      forms::User::Get().PlayModeless();
      win::DoEvents();
      if (settings.End() != reg::ERROR_SUCCESS) {
        throw ScenarioError(action.line,
                            fmt::format("{}: the settings it changed were not stored: {}",
                                        Describe(action), reg::LastHiveProblem()));
      }
      // A change a database committed is in its file, but until its folder is flushed a power
      // cut may take it back: one that could not be is not safely stored.
      if (const auto unflushed = sys::TakeUnflushedChanges(); !unflushed.empty()) {
        throw ScenarioError(action.line, fmt::format("{}: {}; check the disk before going on",
                                                     Describe(action), vb::Join(unflushed, "; ")));
      }
    } catch (const vb::Error& e) {
      TellSaveNotes();
      throw ScenarioError(action.line, fmt::format("{}: run-time error {}: {}", Describe(action),
                                                   e.Number(), e.Description()));
    } catch (const forms::ScriptError& e) {
      TellSaveNotes();
      throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), e.what()));
    } catch (const ScenarioError&) {
      TellSaveNotes();
      throw;
    } catch (const std::exception& e) {
      TellSaveNotes();
      throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), e.what()));
    }
    // A save that the windows left open or the messages made after the action ran is told too.
    TellSaveNotes();
    ReportJournal();
    if (!Queues(action)) CheckAllUsed(&action);
  }
  CheckAllUsed(nullptr);
}

bool Player::Queues(const Action& action) {
  return action.kind == Action::Kind::Answer || action.kind == Action::Kind::File ||
         action.kind == Action::Kind::Form;
}

// Answers and form scripts are queued for the action that follows them: what it did not use is a
// mistake of the script, found before anything later (a save) is done.
void Player::CheckAllUsed(const Action* after) {
  auto& user = forms::User::Get();
  const std::string by =
      after ? fmt::format(" by \"{}\" (line {})", Describe(*after), after->line) : std::string();
  if (user.HasAnswer()) {
    throw ScenarioError(
        user.NextAnswerLine(),
        fmt::format("nothing asked for the answer \"{}\"{}: it is queued for the next message "
                    "box, input box, file dialog or pop-up menu, which must come with the action "
                    "that follows it",
                    user.NextAnswer(), by));
  }
  for (const Action* form : mFormScripts) {
    if (user.PendingScripts(form->text) > 0) {
      throw ScenarioError(form->line,
                          fmt::format("form {} was not shown{}: its actions are queued for the "
                                      "next showing of the form, which must come with the action "
                                      "that follows them",
                                      form->text, by));
    }
  }
  mFormScripts.clear();
}

// What the add-in handed to the desktop (documents, links, help topics, processes): the shell
// journal keeps it, and the transcript shows it in place of the windows it would open.
void Player::ReportJournal() {
  auto journal = sys::Journal();
  for (size_t i = mJournalSeen; i < journal.size(); ++i) {
    const auto& entry = journal[i];
    mTranscript->Line(fmt::format("shell {} \"{}\"{}{}", entry.action, entry.target,
                                  entry.detail.empty() ? "" : " ", entry.detail));
  }
  mJournalSeen = journal.size();
}

void Player::Run(const Action& action) {
  auto fail = [&](const std::string& reason) {
    throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), reason));
  };
  switch (action.kind) {
    case Action::Kind::Open: {
      auto path = Resolve(action.text);
      if (!std::filesystem::exists(path))
        fail(fmt::format("there is no file {}{}", path.string(), NearlyNamed(action.text)));
      if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
        // The projects and groups in it, as the script would name them.
        std::vector<std::string> projects;
        for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
          const std::string extension = vb::LCase(entry.path().extension().string());
          if (extension == ".vbp" || extension == ".vbg")
            projects.push_back(
                (std::filesystem::path(action.text) / entry.path().filename()).generic_string());
        }
        std::sort(projects.begin(), projects.end());
        fail(fmt::format("{} is a folder: open a project or a component in it{}", action.text,
                         projects.empty() ? "" : "; it holds " + vb::Join(projects, ", ")));
      }
      const int32_t before = mVbe->VBProjects().Count();
      const auto missingFiles = mVbe->Open(path);
      RemoveLeftovers(path, before);
      for (const auto& missing : missingFiles) {
        mTranscript->Flush();
        if (missing.kind == vbide::MissingFile::Kind::kCompanion)
          mTranscript->Line("companion not read: " + missing.reason);
        else if (missing.kind == vbide::MissingFile::Kind::kAlreadyOpen)
          // As the IDE does, it is not read again: what was changed in it stays changed.
          mTranscript->Line(
              fmt::format("already open: {} (the project {}): not opened again, its changes kept{}",
                          Named(missing.path), missing.name,
                          missing.path == path ? "; it is the active project" : ""));
        else if (missing.reason.empty())
          mTranscript->Line(
              fmt::format("file not found: {} (opened without it; the project keeps its line)",
                          Named(missing.path)));
        else
          mTranscript->Line(
              fmt::format("file not opened: {} (opened without it; the project keeps its line)",
                          missing.reason));
      }
      break;
    }
    case Action::Kind::Connect:
    case Action::Kind::Disconnect: {
      auto addins = mVbe->Addins();
      addins->Update();
      std::shared_ptr<vbide::AddIn> addIn;
      for (const auto& item : *addins) {
        if (item->ProgId() == brevanto::kConnectProgId) addIn = item;
      }
      if (!addIn) {
        fail(fmt::format("{} is not in the add-in list; run \"brevanto register\" first",
                         brevanto::kConnectProgId));
      }
      bool connect = action.kind == Action::Kind::Connect;
      // The registry keeps the library's place as "brevanto register" found it.
      const std::string library = vbide::ServerPathOf(brevanto::kConnectProgId);
      std::error_code ec;
      if (connect && !library.empty() && !std::filesystem::exists(library, ec)) {
        fail(fmt::format(
            "the registry ({}) names the add-in library {}, which is not there: it has moved or "
            "gone since it was registered; run \"brevanto register\" again with the brevanto that "
            "stands beside the library now",
            reg::HiveFile(), library));
      }
      if (addIn->Connect() == connect) {
        fail(fmt::format("{} is {} already", addIn->Description(),
                         connect ? "connected" : "disconnected"));
      }
      try {
        addIn->SetConnect(connect);
      } catch (const vb::Error& e) {
        if (!connect || library.empty() || e.Number() != kCantCreateObject) throw;
        mTranscript->Flush();
        fail(
            fmt::format("{}: the add-in library {} that the registry ({}) names cannot be "
                        "loaded: build the add-in again, or run \"brevanto register\" with the "
                        "brevanto that stands beside a library that loads",
                        Detail(e), library, reg::HiveFile()));
      }
      mTranscript->Flush();
      mTranscript->Line(fmt::format("add-in \"{}\" {}", addIn->Description(),
                                    connect ? "connected" : "disconnected"));
      break;
    }
    case Action::Kind::Code: {
      std::shared_ptr<vbide::VBComponent> component;
      for (const auto& project : mVbe->VBProjects()) {
        for (const auto& item : project->VBComponents()) {
          if (!component && vb::EqualsNoCase(item->Name(), action.text)) component = item;
        }
      }
      if (!component) fail(NoComponent(*mVbe, action.text));
      auto module = component->CodeModule();
      if (!module) fail(fmt::format("{} has no code", component->Name()));
      int32_t line = action.codeLine ? action.codeLine : 1;
      int32_t column = action.codeColumn ? action.codeColumn : 1;
      const int32_t lines = module->CountOfLines();
      if (line > lines + 1) {
        fail(fmt::format(
            "{} has {} line{}: the code window counts them from 1, without the hidden attribute "
            "lines",
            component->Name(), lines, lines == 1 ? "" : "s"));
      }
      auto pane = module->CodePane();
      pane->Show();
      pane->SetSelection(line, column, line, column);
      // The editor takes a caret past the end of its line, as a click there puts it, but a
      // person who counted the columns wrong should see where it stands.
      const std::string text = line <= lines ? module->Lines(line, 1) : std::string();
      const auto length = static_cast<int32_t>(vb::utf8::Count(text));
      if (column > length + 1) {
        mTranscript->Line(fmt::format(
            "caret at line {}, column {} of {}: past the end of the line, which has {} "
            "character{} (what is typed goes at its end, column {})",
            line, column, component->Name(), length, length == 1 ? "" : "s", length + 1));
      }
      break;
    }
    case Action::Kind::Click: {
      std::shared_ptr<vbide::CommandBarControl> control;
      try {
        control = mVbe->CommandBars()->FindControl(action.text);
      } catch (const vb::Error& e) {
        fail(NoSuchCommand(action.text, e.Description()));
      }
      if (!Shown(*control)) fail("it is not visible");
      if (!control->Enabled()) fail("it is disabled");
      // A click that shows the person no window and hands nothing to the desktop works on the
      // code window in front (a code template, a marker): what it did there is shown instead. A
      // menu that drops down runs nothing.
      if (control->Type() == vbide::msoControlPopup) {
        control->Execute();
        break;
      }
      const CodeSight before = LookAtCode(*mVbe);
      mTranscript->Flush();
      const size_t printed = mTranscript->Printed();
      const size_t handed = sys::Journal().size();
      control->Execute();
      mTranscript->Flush();
      if (mTranscript->Printed() == printed && sys::Journal().size() == handed)
        for (const std::string& line : CodeReport(before)) mTranscript->Line(line);
      break;
    }
    case Action::Kind::Form: {
      // A file dropped on a window is named from the script's folder, as every path is.
      std::vector<forms::UserAction> actions = action.formActions;
      for (forms::UserAction& formAction : actions)
        if (formAction.kind == forms::UserAction::Kind::Drop)
          formAction.text = Resolve(formAction.text).string();
      forms::User::Get().QueueFormScript(action.text, std::move(actions));
      mFormScripts.push_back(&action);
      break;
    }
    case Action::Kind::Answer:
      forms::User::Get().Answer(action.text, action.line);
      break;
    case Action::Kind::File:
      forms::User::Get().Answer(Resolve(action.text).string(), action.line);
      break;
    case Action::Kind::Wait:
      win::Pump(action.ms);
      break;
    case Action::Kind::Save: {
      // An interrupt (Ctrl-C) that comes during the save waits for it: the save stops before it
      // replaces a file, or puts every one in place. The run says which, and then ends.
      sys::InterruptsWait interrupt;
      vbide::SaveReport report;
      try {
        report =
            mVbe->SaveAll(action.text.empty() ? std::filesystem::path() : Resolve(action.text));
      } catch (const vb::Error&) {
        if (!interrupt.Came()) throw;
        fail(
            "interrupted before the save replaced a file: every file is as it was, and no "
            "temporary file is left; save again");
      }
      for (const auto& file : report.written) mTranscript->Line("wrote " + Named(file));
      for (const auto& file : report.readOnly)
        mTranscript->Line("read-only, not written: " + Named(file));
      for (const auto& note : report.renamed) mTranscript->Line("renamed: " + note);
      for (const auto& note : report.notCopied) mTranscript->Line("not copied: " + note);
      for (const auto& note : report.grouped) mTranscript->Line("group: " + note);
      if (interrupt.Came())
        fail(
            fmt::format("interrupted while the save put its files in place: it put every one "
                        "in place first ({} file{}, as listed); the script stops here",
                        report.written.size(), report.written.size() == 1 ? "" : "s"));
      // The rest is written, but the save asked for was not done whole.
      if (report.readOnly.size() == 1) {
        fail(
            fmt::format("{} is read-only and was not written: its component keeps the changes; "
                        "make the file writable and save again",
                        Named(report.readOnly.front())));
      }
      if (report.readOnly.size() > 1) {
        fail(fmt::format(
            "{} files are read-only and were not written ({} and {} more): their "
            "components keep the changes; make the files writable and save again",
            report.readOnly.size(), Named(report.readOnly.front()), report.readOnly.size() - 1));
      }
      break;
    }
    case Action::Kind::Close: {
      auto component = FindComponent(*mVbe, action.text);
      if (!component) fail(NoComponent(*mVbe, action.text));
      auto module = component->CodeModule();
      if (!module || !module->ExistingPane() || !module->ExistingPane()->IsOpen())
        fail(fmt::format("the code window of {} is not open", component->Name()));
      module->ExistingPane()->Close();
      break;
    }
    case Action::Kind::Component:
      RunComponent(action);
      break;
    case Action::Kind::Type:
      if (win::GetFocus() == 0) fail("no window has the keyboard");
      try {
        win::SendKeys(action.text);
      } catch (const vb::Error& e) {
        fail(Detail(e));
      }
      break;
    case Action::Kind::Explorer:
      RunExplorer(action);
      break;
    case Action::Kind::Control:
      RunControl(action);
      break;
  }
}

void Player::RunComponent(const Action& action) {
  auto fail = [&](const std::string& reason) {
    throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), reason));
  };
  if (action.verb == "add") {
    const int32_t type = ComponentKind(action.text);
    if (type == 0) {
      std::vector<std::string> kinds;
      for (const auto& [word, ignored] : kComponentKinds) kinds.emplace_back(word);
      fail(fmt::format("there is no kind of component \"{}\"; the kinds: {}", action.text,
                       vb::Join(vb::NearestFirst(action.text, kinds, kinds.size()), ", ")));
    }
    auto project = mVbe->ActiveVBProject();
    if (!project) fail("there is no active project");
    // As the Project menu does it: the new component comes up at once.
    project->VBComponents().Add(type)->Activate();
    return;
  }
  auto component = FindComponent(*mVbe, action.text);
  if (!component) fail(NoComponent(*mVbe, action.text));
  auto project = component->Project();
  const std::string name = component->Name();
  if (action.verb == "select") {
    mVbe->SetActiveVBProject(project);
    mVbe->SetSelectedVBComponent(component);
  } else if (action.verb == "remove") {
    component->Collection()->Remove(component);
    mTranscript->Line(fmt::format("component {} removed from {}", name, project->Name()));
  } else {
    try {
      component->SetName(action.newName);
    } catch (const vb::Error& e) {
      const std::string why = WhyNotAComponentName(*project, *component, action.newName);
      if (why.empty()) throw;
      mTranscript->Flush();
      fail(fmt::format("{}: {}", Detail(e), why));
    }
    mTranscript->Line(fmt::format("component {} renamed {}", name, component->Name()));
  }
}

// What the person does on a form's designer. The add-in may rename a control while it is placed,
// so the transcript names it as it stands afterwards.
void Player::RunControl(const Action& action) {
  auto fail = [&](const std::string& reason) {
    throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), reason));
  };
  auto component = FindComponent(*mVbe, action.text);
  if (!component) fail(NoComponent(*mVbe, action.text));
  auto designer = component->Designer();
  if (!designer)
    fail(
        fmt::format("{} has no designer: controls go on a form, a user control, a property page "
                    "or a user document",
                    component->Name()));
  if (action.verb == "add") {
    if (!vbide::FindToolboxClass(action.control)) fail(vbide::NoToolboxClass(action.control));
    component->Activate();
    auto control = designer->VBControls().Add(action.control);
    mTranscript->Flush();
    mTranscript->Line(fmt::format("control {} placed on {}", control->Name(), component->Name()));
    return;
  }
  std::shared_ptr<vbide::VBControl> control;
  for (const auto& item : designer->VBControls()) {
    if (!control && vb::EqualsNoCase(item->Name(), action.control)) control = item;
  }
  if (!control) {
    std::vector<std::string> names;
    for (const auto& item : designer->VBControls())
      if (std::find(names.begin(), names.end(), item->Name()) == names.end())
        names.push_back(item->Name());
    fail(names.empty()
             ? fmt::format("{} has no control {}: it has none", component->Name(), action.control)
             : fmt::format("{} has no control {}; its controls: {}", component->Name(),
                           action.control, vb::NearestQuoted(action.control, names)));
  }
  const std::string oldName = control->Name();
  try {
    control->Properties().Item("Name").SetValue(action.newName);
  } catch (const vb::Error& e) {
    if (e.Number() != vb::err::kInvalidPropertyValue) throw;
    const std::string why = WhyNotAName(*designer, *control, action.newName);
    if (why.empty()) throw;
    mTranscript->Flush();
    fail(fmt::format("{}: {}", Detail(e), why));
  }
  mTranscript->Flush();
  mTranscript->Line(fmt::format("control {} renamed {}", oldName, control->Name()));
}

void Player::RunExplorer(const Action& action) {
  auto fail = [&](const std::string& reason) {
    throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), reason));
  };
  forms::Form* explorer = ShownExplorer(*mVbe);
  if (!explorer) fail("the project explorer is not shown");
  auto* grid = dynamic_cast<forms::VSFlexGrid*>(explorer->FindControl("fgTree"));
  if (!grid) fail("the project explorer has no tree");
  if (action.verb.empty()) {
    // The rows as the person sees them: opened nodes with "-", closed ones with "+", the current
    // row marked.
    mTranscript->Line("explorer:");
    for (int32_t row = 0; row < grid->Rows(); ++row) {
      if (grid->RowHidden(row)) continue;
      const int32_t level = grid->RowOutlineLevel(row);
      const bool parent = row + 1 < grid->Rows() && grid->RowOutlineLevel(row + 1) > level;
      const char* node = !parent                                                 ? "  "
                         : grid->IsCollapsed(row) == forms::flexOutlineCollapsed ? "+ "
                                                                                 : "- ";
      // The picture a row shows is named by its bitmap's number.
      const int32_t picture = win::BitmapResourceOf(grid->CellPicture(row, 0).Handle);
      mTranscript->Line(fmt::format("  {}{}{}{}{}",
                                    std::string(2 * static_cast<size_t>(level), ' '), node,
                                    picture ? fmt::format("#{} ", picture) : std::string(),
                                    grid->TextMatrix(row, 0), row == grid->Row() ? "   <" : ""));
    }
    return;
  }
  if (action.verb == "close") {
    // The person closes the explorer's tool window.
    for (int32_t i = 1; i <= mVbe->Windows()->Count(); ++i) {
      auto window = mVbe->Windows()->Item(i);
      if (!window->Closed() &&
          dynamic_cast<forms::Form*>(window->DocumentObject().get()) == explorer)
        window->SetVisible(false);
    }
    return;
  }
  if (action.verb == "press") {
    forms::Control* button = explorer->FindControl(action.text);
    if (!button) fail(fmt::format("the project explorer has no button {}", action.text));
    if (!button->IsUsable()) {
      fail(button->EnabledWhen().empty()
               ? fmt::format("{} is disabled", action.text)
               : fmt::format("{} is disabled: the explorer enables it when {}", action.text,
                             button->EnabledWhen()));
    }
    button->UserPress();
    return;
  }
  const int32_t row = ShownRow(*grid, action.text);
  if (row < 0) {
    fail(fmt::format("the project explorer shows no row \"{}\"; the rows shown: {}", action.text,
                     vb::NearestQuoted(action.text, ShownRows(*grid))));
  }
  if (action.verb == "click") {
    grid->UserSelect(row);
    return;
  }
  if (action.verb == "rightclick") {
    grid->UserMouseDown(forms::vbRightButton, 0, grid->RowY(row));
    return;
  }
  grid->UserDblClick(row);
  // What came to the front: the code window with its caret.
  if (auto pane = mVbe->ActiveCodePane()) {
    int32_t line = 0, column = 0, endLine = 0, endColumn = 0;
    pane->GetSelection(line, column, endLine, endColumn);
    mTranscript->Line(fmt::format("code window {} in front, caret at line {}, column {}",
                                  pane->Window().Caption(), line, column));
  }
}

// What saves did beside writing their files: a save cut off that an open or a save put back
// whole, a copy of an old file that a save could not remove.
void Player::TellSaveNotes() {
  mTranscript->Flush();
  for (const auto& note : sys::TakeSaveNotes()) mTranscript->Line(note);
}

// A save killed or interrupted before it could clear away leaves hidden files in the folders it
// wrote to; the next open of a project there removes them, and says so.
void Player::RemoveLeftovers(const std::filesystem::path& opened, int32_t projectsBefore) {
  std::vector<std::filesystem::path> folders{opened.parent_path()};
  auto note = [&](const std::filesystem::path& file) {
    if (file.empty()) return;
    const auto folder = file.parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  for (int32_t i = projectsBefore + 1; i <= mVbe->VBProjects().Count(); ++i) {
    auto project = mVbe->VBProjects().Item(i);
    note(project->FileName());
    // A form's companion may be kept in a sub-folder of the form's, and saved there.
    for (const auto& component : project->VBComponents())
      if (!component->FileName().empty())
        for (const auto& file : component->FilesAt(component->FileName())) note(file);
  }
  for (const auto& folder : folders) {
    const auto removed = sys::RemoveLeftoversOfSaves(folder.string());
    if (removed.empty()) continue;
    mTranscript->Flush();
    mTranscript->Line(fmt::format("removed {} file{} that an interrupted save left in {}: {}",
                                  removed.size(), removed.size() == 1 ? "" : "s", folder.string(),
                                  vb::Join(removed, ", ")));
  }
}

std::vector<std::string> Player::Close() {
  if (!mVbe || !mVbe->Addins()) return {};
  bool connected = false;
  for (const auto& addIn : *mVbe->Addins()) connected = connected || addIn->Connect();
  if (!connected) return {};
  mTranscript->Line("> the IDE closes");
  // What the add-ins store as they go (the toolbar's place, the explorer shown) reaches the
  // registry in one write, and one that fails is told, as for every action.
  reg::ChangeGroup settings;
  auto problems = mVbe->Addins()->ShutdownAll();
  if (settings.End() != reg::ERROR_SUCCESS)
    problems.push_back("the settings the add-in stored as the IDE closed were not stored: " +
                       reg::LastHiveProblem());
  mTranscript->Flush();
  for (const auto& problem : problems) mTranscript->Line("failed: " + problem);
  return problems;
}

}  // namespace host
