#pragma once
// The person in front of the screen. Whatever would wait for a human (a modal form, a message
// box, an input box, a common dialog, a pop-up menu) asks the user, who follows a script: the
// host reads it from a scenario file, tests write it through the fluent API below. Nothing
// unscripted waits: it fails at once with ScriptError.
//
//   User::Get().ForForm("frmProcedureBuilder").Set("txtName", "Foo").Press("btmOK");
//   User::Get().Answer("Yes");

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace forms {

class Form;
class Label;

// One step of a form's script, as the scenario script writes it.
struct UserAction {
  enum class Kind { Set, Choose, Check, Press, Cell, Select, Drop, List, Close };
  Kind kind = Kind::Press;
  std::string control;  // "txtName" or "txtField(2)"; empty for Close
  std::string text;     // Set, Choose, Cell; Drop: the file
  int32_t row = 0;      // Cell, Select, Drop; Check: the value
  int32_t col = 0;      // Cell
  int32_t line = 0;     // the scenario line it came from, 0 when none

  // "set txtName Foo", "close", ... as the scenario script would write it.
  std::string Describe() const;
};

// What the user saw and did, in order.
struct TranscriptEntry {
  enum class Kind {
    FormShown,
    FormMessage,
    FormHidden,
    FormUnloaded,
    Action,
    MessageBox,
    InputBox,
    FileDialog,
    FontDialog,
    PopupMenu,
    Listed,  // a line of what a control shows, which the script asked to see
  };
  Kind kind = Kind::FormShown;
  std::string form;   // the form's name, or the dialog's owner form when there is one
  std::string title;  // caption of the form or title of the box or dialog
  std::string text;   // the prompt, the action, the menu, or what a form says
  // The button pressed, the text returned, the file chosen, a dialog's reply as it goes; ""
  // otherwise.
  std::string answer;
  bool modal = false;  // FormShown
  int32_t style = 0;   // MessageBox: the buttons, icon and options it was asked for

  // One line for the host's transcript, e.g.
  //   form frmProcedureBuilder shown modal "Procedure Builder"
  //   msgbox "Brevanto": "Delete it?" -> Yes
  //     frmControlName says "Old Name: Command1\nNew Name: cmdOK\nUpdate code ...?"
  //   form frmControlName hidden -> Yes
  std::string ToString() const;
};

// A prompt on one transcript line: its line breaks written as "\n".
std::string OneLine(const std::string& text);

class TranscriptObserver {
 public:
  virtual ~TranscriptObserver() = default;
  virtual void OnTranscript(const TranscriptEntry& entry) = 0;
  // A label the person can see now shows another text (a progress window's message).
  virtual void OnLabelShows(const Label& /*label*/) {}
};

class User;

// The script of one showing of one form, written fluently.
class FormScript {
 public:
  FormScript& Set(std::string control, std::string text);
  FormScript& Choose(std::string control, std::string item);
  FormScript& Check(std::string control, int16_t value);
  FormScript& Press(std::string control);
  FormScript& Cell(std::string control, int32_t row, int32_t col, std::string text);
  FormScript& Select(std::string control, int32_t row);
  FormScript& Drop(std::string control, int32_t row, std::string file);
  FormScript& List(std::string control);
  FormScript& Close();

 private:
  friend class User;
  explicit FormScript(std::vector<UserAction>& actions) : mActions(&actions) {}
  std::vector<UserAction>* mActions;
};

class User {
 public:
  // The one user of the process: host, add-in and platform all ask this one.
  static User& Get();

  // Forgets every script, answer and observer; the think time goes back to its default.
  void Reset();

  // Queues a script for the next showing of the form; a second call for the same form queues the
  // script of the showing after it. Form names are compared without regard to case.
  FormScript ForForm(const std::string& formName);
  void QueueFormScript(const std::string& formName, std::vector<UserAction> actions);
  // Queues the answer to the next message box, input box, common dialog or pop-up menu: "OK",
  // "Cancel", "Yes", "No", "Abort", "Retry", "Ignore", or a text. `line` is the scenario line.
  User& Answer(std::string reply, int32_t line = 0);

  // Scripts and answers not used yet.
  size_t PendingAnswers() const { return mAnswers.size(); }
  size_t PendingScripts(const std::string& formName) const;
  // What is still queued, one line each ("2 script(s) for form frmX", "1 answer(s): Yes"), so
  // that the end of a scenario can report what never came to pass.
  std::vector<std::string> Unplayed() const;

  // Time the person takes before each action, in ms (default 100): timers run meanwhile, so a
  // timer armed while the form loads has fired before the first action. Under the test runner
  // (BREVANTO_TEST set) it passes only on the manual clock; on the real clock pending messages
  // run without waiting.
  void SetThinkTime(uint32_t ms) { mThinkTime = ms; }
  uint32_t ThinkTime() const { return mThinkTime; }

  void AddObserver(TranscriptObserver* observer);
  void RemoveObserver(TranscriptObserver* observer);
  void Record(TranscriptEntry entry);
  // Tells the observers of a label's new text when the person can see it.
  void LabelShows(const Label& label);

  // Plays the pending actions of every modeless form that is shown and has a script; the host
  // calls it after each of its own actions, tests when they please.
  void PlayModeless();

  // For the forms layer.
  // A form is being shown: its next script, if any, becomes the one to play.
  void FormShown(Form& form, bool modal);
  void FormGone(Form& form);
  // The modal loop of a form: plays its script until the form is hidden or unloaded.
  void RunModal(Form& form);
  // Takes the next answer; ScriptError naming `what` when there is none, telling to queue one of
  // `replies` ("Yes or No") with `answer`.
  std::string TakeAnswer(const std::string& what, const std::string& replies = "the reply");
  bool HasAnswer() const { return !mAnswers.empty(); }
  // Throws ScriptError for an answer just taken that the box or dialog cannot take, naming the
  // scenario line it came from.
  [[noreturn]] void RejectAnswer(const std::string& message) const;
  int32_t NextAnswerLine() const { return mAnswers.empty() ? 0 : mAnswers.front().line; }
  std::string NextAnswer() const {
    return mAnswers.empty() ? std::string() : mAnswers.front().reply;
  }

 private:
  User() = default;

  struct Answer_ {
    std::string reply;
    int32_t line = 0;
  };
  struct Playing {
    Form* form = nullptr;
    std::vector<UserAction> actions;
    size_t next = 0;
  };

  void Play(Form& form, const UserAction& action);
  Playing* FindPlaying(const Form& form);
  void LetTimePass();

  std::map<std::string, std::deque<std::vector<UserAction>>> mScripts;  // key: upper-case name
  std::map<std::string, std::string> mScriptNames;  // upper-case name -> name as written
  std::deque<Answer_> mAnswers;
  std::list<Playing> mPlaying;
  std::vector<TranscriptObserver*> mObservers;
  uint32_t mThinkTime = 100;
  int32_t mLastAnswerLine = 0;
};

// Keeps the transcript as lines; the host prints them, tests assert on them.
class TranscriptLog : public TranscriptObserver {
 public:
  TranscriptLog() { User::Get().AddObserver(this); }
  ~TranscriptLog() override { User::Get().RemoveObserver(this); }
  void OnTranscript(const TranscriptEntry& entry) override { mEntries.push_back(entry); }
  const std::vector<TranscriptEntry>& Entries() const { return mEntries; }
  std::vector<std::string> Lines() const;

 private:
  std::vector<TranscriptEntry> mEntries;
};

}  // namespace forms
