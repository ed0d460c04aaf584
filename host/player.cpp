#include "host/player.h"

#include <fmt/format.h>

#include <exception>
#include <string>
#include <utility>

#include "addin/server.h"
#include "platform/forms/control.h"
#include "platform/forms/user.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/command_bars.h"
#include "platform/vbide/ide_services.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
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

  // Reports the bars and pop-ups made since the last time that still exist.
  void Flush() {
    auto pending = std::exchange(mNew, {});
    for (auto& item : pending) {
      if (auto bar = item.bar.lock(); bar && !bar->Deleted()) {
        Line(fmt::format("toolbar \"{}\" created", bar->Name()));
      } else if (auto popup = item.popup.lock(); popup && !popup->Deleted()) {
        Line(fmt::format("menu \"{}\" created", PathOf(popup->DropDown())));
      }
    }
  }

  void Line(const std::string& text) { mOut << text << '\n' << std::flush; }

 private:
  struct Made {
    std::weak_ptr<vbide::CommandBar> bar;
    std::weak_ptr<vbide::CommandBarControl> popup;
  };
  std::ostream& mOut;
  std::vector<Made> mNew;
};

Player::Player(std::ostream& out, std::filesystem::path baseFolder)
    : mOut(out), mBase(std::move(baseFolder)) {
  mVbe = vbide::VBE::Create();
  vbide::AttachIdeServices(*mVbe);
  mTranscript = std::make_unique<Transcript>(out);
  mVbe->CommandBars()->SetObserver(mTranscript.get());
  mJournalSeen = sys::Journal().size();
  // What the IDE's project window would show of the commands a scenario clicks.
  mComponentEvents = mVbe->Events().VBComponentsEvents();
  mComponentAdded =
      mComponentEvents->ItemAdded.Connect([this](std::shared_ptr<vbide::VBComponent> component) {
        auto project = component->Project();
        mTranscript->Flush();
        mTranscript->Line(fmt::format("component {} added to {}", component->Name(),
                                      project ? project->Name() : std::string("?")));
      });
}

Player::~Player() {
  Close();
  if (mVbe->CommandBars()) mVbe->CommandBars()->SetObserver(nullptr);
  mVbe.reset();
}

vbide::VBE& Player::Ide() {
  return *mVbe;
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
    try {
      Run(action);
      forms::User::Get().PlayModeless();
      win::DoEvents();
    } catch (const vb::Error& e) {
      mTranscript->Flush();
      throw ScenarioError(action.line, fmt::format("{}: run-time error {}: {}", Describe(action),
                                                   e.Number(), e.Description()));
    } catch (const forms::ScriptError& e) {
      mTranscript->Flush();
      throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), e.what()));
    } catch (const ScenarioError&) {
      mTranscript->Flush();
      throw;
    } catch (const std::exception& e) {
      mTranscript->Flush();
      throw ScenarioError(action.line, fmt::format("{}: {}", Describe(action), e.what()));
    }
    mTranscript->Flush();
    ReportJournal();
  }
  auto& user = forms::User::Get();
  if (user.HasAnswer()) {
    throw ScenarioError(user.NextAnswerLine(), "nothing asked for this answer");
  }
  for (const Action* form : mFormScripts) {
    if (user.PendingScripts(form->text) > 0) {
      throw ScenarioError(form->line, fmt::format("form {} was not shown", form->text));
    }
  }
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
      if (!std::filesystem::exists(path)) fail(fmt::format("there is no file {}", path.string()));
      mVbe->Open(path);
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
      if (addIn->Connect() == connect) {
        fail(fmt::format("{} is {} already", addIn->Description(),
                         connect ? "connected" : "disconnected"));
      }
      addIn->SetConnect(connect);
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
      if (!component) fail(fmt::format("no open project has a component {}", action.text));
      auto module = component->CodeModule();
      if (!module) fail(fmt::format("{} has no code", component->Name()));
      auto pane = module->CodePane();
      pane->Show();
      int32_t line = action.codeLine ? action.codeLine : 1;
      int32_t column = action.codeColumn ? action.codeColumn : 1;
      pane->SetSelection(line, column, line, column);
      break;
    }
    case Action::Kind::Click: {
      auto control = mVbe->CommandBars()->FindControl(action.text);
      if (!Shown(*control)) fail("it is not visible");
      if (!control->Enabled()) fail("it is disabled");
      control->Execute();
      break;
    }
    case Action::Kind::Form:
      forms::User::Get().QueueFormScript(action.text, action.formActions);
      mFormScripts.push_back(&action);
      break;
    case Action::Kind::Answer:
      forms::User::Get().Answer(action.text, action.line);
      break;
    case Action::Kind::Wait:
      win::Pump(action.ms);
      break;
    case Action::Kind::Save:
      mVbe->SaveAll(action.text.empty() ? std::filesystem::path() : Resolve(action.text));
      break;
  }
}

bool Player::Close() {
  if (!mVbe || !mVbe->Addins()) return true;
  bool connected = false;
  for (const auto& addIn : *mVbe->Addins()) connected = connected || addIn->Connect();
  if (!connected) return true;
  mTranscript->Line("> the IDE closes");
  auto problems = mVbe->Addins()->ShutdownAll();
  mTranscript->Flush();
  for (const auto& problem : problems) mTranscript->Line("failed: " + problem);
  return problems.empty();
}

}  // namespace host
