/*
 * Plays scripted user actions against forms and turns what happens into transcript entries for
 * observers. User is a single object for the whole process that holds a queue of scripts per form,
 * keyed by the upper-case form name, plus one queue of answers, the modeless forms being played,
 * and the observers. FormScript's chained calls append actions to a script that sits in that
 * queue. FormShown moves a modeless form's next script into play for PlayModeless to step through,
 * while RunModal takes a modal form's script itself and loops until the form is hidden or
 * unloaded. Every action goes through Play, which records it, looks up the control, explains a
 * missing, hidden or disabled control, and puts the scenario line in front of any ScriptError.
 */
#include "platform/forms/user.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/registry/registry.h"
#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"

namespace forms {

// "\r\n" counts as one break and a lone "\r" or "\n" counts as one each, so "a\r\nb\rc" becomes
// a\nb\nc with a literal backslash and n.
std::string OneLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Skips the LF of a CR LF pair so the pair yields one "\n" rather than two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (text[i] == '\n') {
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// The controls a person may have meant by a name the form does not have: those whose names begin
// as the wanted one does (its type prefix, "txt" of "txtAuthr"), else all, nearest first.
std::string ControlsLike(const Form& form, const std::string& wanted) {
  // Counts the leading lower-case ASCII letters: "txtAuthr" gives 3, while "Text1" gives 0, which
  // leaves the same-prefix group empty and lists every control.
  size_t prefix = 0;
  while (prefix < wanted.size() && wanted[prefix] >= 'a' && wanted[prefix] <= 'z') ++prefix;
  std::vector<std::string> same, all;
  for (const Control* control : form.Controls()) {
    // The form appears among its own Controls(), so it is skipped, as are unnamed controls.
    if (control == &form || control->Name().empty()) continue;
    const std::string name = control->QualifiedName();
    all.push_back(name);
    // A name equal to the bare prefix (a control named "txt") is not counted as sharing it.
    if (prefix > 0 && name.size() > prefix && name.compare(0, prefix, wanted, 0, prefix) == 0)
      same.push_back(name);
  }
  if (all.empty()) return fmt::format("form {} has no controls", form.Name());
  if (!same.empty())
    return fmt::format("its {} controls: {}", wanted.substr(0, prefix),
                       vb::Join(vb::NearestFirst(wanted, same), ", "));
  return fmt::format("its controls: {}", vb::Join(vb::NearestFirst(wanted, all), ", "));
}

// Why a person cannot see a control: the tab page it is on is not the one in front, or it or
// what holds it is hidden.
std::string WhyHidden(const Control& control) {
  // Walks outward from the control but stops before the outermost holder, whose own visibility is
  // never tested here; reaching the end therefore blames the form.
  for (const Control* c = &control; c->Container() != nullptr; c = c->Container()) {
    const Control* holder = c->Container();
    // The tab page is checked before visibility, so a hidden control on a page not in front is
    // reported by its page.
    if (const auto* tab = dynamic_cast<const C1Tab*>(holder); tab && !tab->IsOnCurrentPage(*c)) {
      const auto& pages = tab->Children();
      for (size_t i = 0; i < pages.size(); ++i) {
        // Finds c's index among the tab's children; an index at or past NumTabs has no caption to
        // name.
        if (pages[i] != c || static_cast<int16_t>(i) >= tab->NumTabs()) continue;
        const std::string page = tab->TabCaption(static_cast<int16_t>(i));
        return fmt::format("it is on the page \"{}\" of {}: choose {} {} first", page,
                           tab->QualifiedName(), tab->QualifiedName(), page);
      }
      return fmt::format("it is on a page of {} that is not in front", tab->QualifiedName());
    }
    if (!c->Visible()) {
      return c == &control
                 ? "the form has hidden it"
                 : fmt::format("{} {} that holds it is hidden", c->TypeName(), c->QualifiedName());
    }
  }
  return "the form is not shown";
}

// Why a person cannot use a control that is shown: it or what holds it is disabled, and what the
// form needs done before it enables it, where the form tells it.
std::string WhyDisabled(const Control& control) {
  // Unlike WhyHidden, this walk reaches nullptr, so the outermost holder is tested too; the
  // innermost disabled one is reported.
  for (const Control* c = &control; c != nullptr; c = c->Container()) {
    if (c->Enabled()) continue;
    const std::string who =
        c == &control ? std::string("it")
                      : fmt::format("the {} {} that holds it", c->TypeName(), c->QualifiedName());
    if (!c->EnabledWhen().empty())
      return fmt::format("the form enables {} when {}", who, c->EnabledWhen());
    return fmt::format("the form keeps {} disabled until what it needs is done in it first", who);
  }
  // Reached when no control in the chain is disabled although IsUsable said no.
  return "the form is not enabled";
}

std::string WithLine(int32_t line, const std::string& message) {
  if (line <= 0 || message.rfind("line ", 0) == 0) return message;
  return fmt::format("line {}: {}", line, message);
}

}  // namespace

// The fields are written in the order the scenario script takes them; Check prints its value from
// row.
std::string UserAction::Describe() const {
  switch (kind) {
    case Kind::Set:
      return fmt::format("set {} {}", control, text);
    case Kind::Choose:
      return fmt::format("choose {} {}", control, text);
    case Kind::Check:
      return fmt::format("check {} {}", control, row);
    case Kind::Press:
      return fmt::format("press {}", control);
    case Kind::Cell:
      return fmt::format("cell {} {} {} {}", control, row, col, text);
    case Kind::Select:
      return fmt::format("select {} {}", control, row);
    case Kind::Drop:
      return fmt::format("drop {} {} {}", control, row, text);
    case Kind::List:
      return fmt::format("list {}", control);
    case Kind::Close:
      return "close";
  }
  // Reached only for a value outside the enum.
  return {};
}

// Prompts and form messages go through OneLine so that each entry stays on one line; " -> answer"
// is added to hidden or unloaded forms only when an answer is set.
std::string TranscriptEntry::ToString() const {
  switch (kind) {
    case Kind::FormShown:
      return fmt::format("form {} shown{} \"{}\"", form, modal ? " modal" : "", title);
    case Kind::FormMessage:
      return fmt::format("  {} says \"{}\"", form, OneLine(text));
    case Kind::FormHidden:
      return fmt::format("form {} hidden{}", form, answer.empty() ? "" : " -> " + answer);
    case Kind::FormUnloaded:
      return fmt::format("form {} unloaded{}", form, answer.empty() ? "" : " -> " + answer);
    case Kind::Action:
      return fmt::format("  {}: {}", form, text);
    case Kind::MessageBox:
      return fmt::format("msgbox \"{}\": \"{}\" -> {}", title, OneLine(text), answer);
    case Kind::InputBox:
      return fmt::format("inputbox \"{}\": \"{}\" -> {}", title, OneLine(text), answer);
    case Kind::FileDialog:
      return fmt::format("{} \"{}\" -> {}", text, title, answer);
    case Kind::FontDialog:
      return fmt::format("font dialog \"{}\" -> {}", title, answer);
    case Kind::PopupMenu:
      return fmt::format("popup {} \"{}\" -> {}", form, text, answer);
    case Kind::Listed:
      return fmt::format("    {}", text);
  }
  return {};
}

std::vector<std::string> TranscriptLog::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(mEntries.size());
  for (const auto& entry : mEntries) lines.push_back(entry.ToString());
  return lines;
}

// Every builder appends one action to the vector in User's queue and returns *this so calls chain.
FormScript& FormScript::Set(std::string control, std::string text) {
  UserAction a;
  a.kind = UserAction::Kind::Set;
  a.control = std::move(control);
  a.text = std::move(text);
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::Choose(std::string control, std::string item) {
  UserAction a;
  a.kind = UserAction::Kind::Choose;
  a.control = std::move(control);
  a.text = std::move(item);
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::Check(std::string control, int16_t value) {
  UserAction a;
  a.kind = UserAction::Kind::Check;
  a.control = std::move(control);
  // Check carries its value in row, which Play narrows back to int16_t.
  a.row = value;
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::Press(std::string control) {
  UserAction a;
  a.kind = UserAction::Kind::Press;
  a.control = std::move(control);
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::Cell(std::string control, int32_t row, int32_t col, std::string text) {
  UserAction a;
  a.kind = UserAction::Kind::Cell;
  a.control = std::move(control);
  a.row = row;
  a.col = col;
  a.text = std::move(text);
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::Select(std::string control, int32_t row) {
  UserAction a;
  a.kind = UserAction::Kind::Select;
  a.control = std::move(control);
  a.row = row;
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::Drop(std::string control, int32_t row, std::string file) {
  UserAction a;
  a.kind = UserAction::Kind::Drop;
  a.control = std::move(control);
  a.row = row;
  a.text = std::move(file);
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::List(std::string control) {
  UserAction a;
  a.kind = UserAction::Kind::List;
  a.control = std::move(control);
  mActions->push_back(std::move(a));
  return *this;
}

FormScript& FormScript::Close() {
  UserAction a;
  a.kind = UserAction::Kind::Close;
  mActions->push_back(std::move(a));
  return *this;
}

User& User::Get() {
  // Never destroyed: forms that outlive main (default instances) still report to it.
  static User* user = new User();
  return *user;
}

// Also drops every form being played, so no modeless script carries over to the next scenario.
void User::Reset() {
  mScripts.clear();
  mScriptNames.clear();
  mAnswers.clear();
  mPlaying.clear();
  mObservers.clear();
  mThinkTime = 100;
}

// Keys are upper-cased, so "frmX" and "FRMX" share one queue; emplace keeps the first spelling for
// reports. The returned FormScript points at the new vector, which keeps its address when later
// scripts are queued, because map nodes and deque elements added at the ends do not move.
FormScript User::ForForm(const std::string& formName) {
  mScriptNames.emplace(vb::UCase(formName), formName);
  auto& queue = mScripts[vb::UCase(formName)];
  queue.emplace_back();
  return FormScript(queue.back());
}

void User::QueueFormScript(const std::string& formName, std::vector<UserAction> actions) {
  mScriptNames.emplace(vb::UCase(formName), formName);
  mScripts[vb::UCase(formName)].push_back(std::move(actions));
}

// One queue serves every box, dialog and menu in the order they come up, whatever the form.
User& User::Answer(std::string reply, int32_t line) {
  mAnswers.push_back(Answer_{std::move(reply), line});
  return *this;
}

size_t User::PendingScripts(const std::string& formName) const {
  auto it = mScripts.find(vb::UCase(formName));
  return it == mScripts.end() ? 0 : it->second.size();
}

// Lists scripts never started (in upper-case name order, named as first written), then modeless
// scripts stopped partway, then leftover answers.
std::vector<std::string> User::Unplayed() const {
  std::vector<std::string> lines;
  for (const auto& [name, scripts] : mScripts) {
    if (!scripts.empty()) {
      lines.push_back(
          fmt::format("{} script(s) for form {}", scripts.size(), mScriptNames.at(name)));
    }
  }
  for (const Playing& p : mPlaying) {
    if (p.next < p.actions.size()) {
      lines.push_back(fmt::format("{} action(s) for form {} not played", p.actions.size() - p.next,
                                  p.form->Name()));
    }
  }
  if (!mAnswers.empty()) {
    std::vector<std::string> replies;
    for (const Answer_& a : mAnswers) replies.push_back(a.reply);
    lines.push_back(fmt::format("{} answer(s): {}", mAnswers.size(), vb::Join(replies, ", ")));
  }
  return lines;
}

void User::AddObserver(TranscriptObserver* observer) {
  mObservers.push_back(observer);
}

void User::RemoveObserver(TranscriptObserver* observer) {
  mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

// Iterates a copy so an observer that adds or removes observers during the call, such as a
// TranscriptLog being destroyed, does not invalidate the loop.
void User::Record(TranscriptEntry entry) {
  const auto observers = mObservers;
  for (TranscriptObserver* observer : observers) observer->OnTranscript(entry);
}

// Reported only when the label has a parent form, that form is visible, and the label itself is
// shown.
void User::LabelShows(const Label& label) {
  const Form* form = label.Parent();
  if (form == nullptr || !form->Visible() || !label.IsShown()) return;
  const auto observers = mObservers;
  for (TranscriptObserver* observer : observers) observer->OnLabelShows(label);
}

// The taken answer's line is kept so that RejectAnswer can name it.
std::string User::TakeAnswer(const std::string& what, const std::string& replies) {
  if (mAnswers.empty()) {
    throw ScriptError(fmt::format(
        "{} is waiting for an answer, but none is queued: put \"answer\" with {} before the "
        "action that brings it up",
        what, replies));
  }
  std::string reply = std::move(mAnswers.front().reply);
  mLastAnswerLine = mAnswers.front().line;
  mAnswers.pop_front();
  return reply;
}

void User::RejectAnswer(const std::string& message) const {
  throw ScriptError(WithLine(mLastAnswerLine, message));
}

// With a think time of 0, or under the test runner on the real clock, only pending messages run;
// otherwise the pump waits mThinkTime ms. The environment is read once per process.
void User::LetTimePass() {
  // Under the test runner real time never passes: a test that wants timers to fire during the
  // modal loop uses the manual clock.
  static const bool underTest = std::getenv("BREVANTO_TEST") != nullptr;
  if (mThinkTime > 0 && (win::Clock::IsManual() || !underTest)) {
    win::Pump(mThinkTime);
  } else {
    win::DoEvents();
  }
}

// Modal forms get their script in RunModal instead. FormGone first drops any earlier play for the
// same Form object, so a form shown again plays only its new script.
void User::FormShown(Form& form, bool modal) {
  if (modal) return;
  auto it = mScripts.find(vb::UCase(form.Name()));
  if (it == mScripts.end() || it->second.empty()) return;
  FormGone(form);
  mPlaying.push_back(Playing{&form, std::move(it->second.front()), 0});
  it->second.pop_front();
}

void User::FormGone(Form& form) {
  mPlaying.remove_if([&form](const Playing& p) { return p.form == &form; });
}

User::Playing* User::FindPlaying(const Form& form) {
  for (Playing& p : mPlaying) {
    if (p.form == &form) return &p;
  }
  return nullptr;
}

// The order is: time passes, a closed form stops the loop, the lack of actions fails, then the
// next action plays. With 2 actions and a form that closes after the first, next is 1 and the
// error names action 2 with "1 action(s) unused".
void User::RunModal(Form& form) {
  auto it = mScripts.find(vb::UCase(form.Name()));
  if (it == mScripts.end() || it->second.empty()) {
    // Timers armed while the form loaded may still close it; nothing else will.
    LetTimePass();
    // Without a script, a form that timers have closed is fine; one still shown would wait
    // forever, so it fails.
    if (!form.IsLoaded() || !form.Visible()) return;
    throw ScriptError(
        fmt::format("form {} (\"{}\") is shown modally, but no actions are queued for it",
                    form.Name(), form.Caption()));
  }
  // Moved into a local before the pop so that playing, which may show forms that take more scripts
  // from this same queue, cannot disturb it.
  const std::vector<UserAction> actions = std::move(it->second.front());
  it->second.pop_front();
  size_t next = 0;
  for (;;) {
    LetTimePass();
    if (!form.IsLoaded() || !form.Visible()) break;
    if (next == actions.size()) {
      throw ScriptError(fmt::format(
          "form {} (\"{}\") is still shown after its {} queued action(s): the script does not "
          "close it",
          form.Name(), form.Caption(), actions.size()));
    }
    Play(form, actions[next++]);
  }
  if (next < actions.size()) {
    const UserAction& unused = actions[next];
    throw ScriptError(WithLine(
        unused.line, fmt::format("form {} closed before its action \"{}\" ({} action(s) unused)",
                                 form.Name(), unused.Describe(), actions.size() - next)));
  }
}

// Takes a snapshot of the forms, because Play can show or close forms and so add to or remove from
// mPlaying.
void User::PlayModeless() {
  std::vector<Form*> forms;
  for (const Playing& p : mPlaying) forms.push_back(p.form);
  for (Form* form : forms) {
    for (;;) {
      // Looked up again each step, since the previous action may have removed this entry.
      Playing* playing = FindPlaying(*form);
      if (playing == nullptr || playing->next >= playing->actions.size()) break;
      if (!form->IsLoaded() || !form->Visible()) break;
      // Copied before playing because Play may erase the Playing that holds it.
      const UserAction action = playing->actions[playing->next++];
      Play(*form, action);
      LetTimePass();
    }
  }
  // Only finished scripts are dropped; one stopped because its form closed stays, so Unplayed
  // reports it.
  mPlaying.remove_if([](const Playing& p) { return p.next >= p.actions.size(); });
}

// The action is recorded before it runs, so the transcript shows it ahead of the boxes and forms
// it brings up.
void User::Play(Form& form, const UserAction& action) {
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::Action;
  entry.form = form.Name();
  entry.text = action.Describe();
  Record(std::move(entry));
  // What the person's action changes in the settings is written once, as the action ends.
  reg::ChangeGroup settings;
  try {
    // Close names no control, so it is played before the lookup.
    if (action.kind == UserAction::Kind::Close) {
      form.CloseBox();
      return;
    }
    Control* control = form.FindControl(action.control);
    if (control == nullptr) {
      throw ScriptError(fmt::format("form {} has no control {}; {}", form.Name(), action.control,
                                    ControlsLike(form, action.control)));
    }
    if (!control->IsShown()) {
      throw ScriptError(fmt::format("control {} of form {} is not visible: {}", action.control,
                                    form.Name(), WhyHidden(*control)));
    }
    // What a control shows is seen whether or not it can be used.
    if (action.kind == UserAction::Kind::List) {
      for (auto& line : control->UserList()) {
        TranscriptEntry listed;
        listed.kind = TranscriptEntry::Kind::Listed;
        listed.form = form.Name();
        listed.text = std::move(line);
        Record(std::move(listed));
      }
      return;
    }
    if (!control->IsUsable()) {
      throw ScriptError(fmt::format("control {} of form {} is disabled: {}", action.control,
                                    form.Name(), WhyDisabled(*control)));
    }
    // Whatever a person clicks or types into takes the focus first.
    if (control->CanFocus()) control->SetFocus();
    switch (action.kind) {
      case UserAction::Kind::Set:
        control->UserSet(action.text);
        break;
      case UserAction::Kind::Choose:
        control->UserChoose(action.text);
        break;
      case UserAction::Kind::Check:
        control->UserCheck(static_cast<int16_t>(action.row));
        break;
      case UserAction::Kind::Press:
        control->UserPress();
        break;
      case UserAction::Kind::Cell:
        control->UserCell(action.row, action.col, action.text);
        break;
      case UserAction::Kind::Select:
        control->UserSelect(action.row);
        break;
      case UserAction::Kind::Drop:
        control->UserDrop(action.row, action.text);
        break;
      // List and Close returned earlier and are listed only to cover the enum.
      case UserAction::Kind::List:
      case UserAction::Kind::Close:
        break;
    }
  } catch (const ScriptError& e) {
    // Errors thrown by the control's own handlers get the scenario line too; without a line the
    // error passes on unchanged.
    if (action.line > 0) throw ScriptError(WithLine(action.line, e.what()));
    throw;
  }
}

}  // namespace forms
