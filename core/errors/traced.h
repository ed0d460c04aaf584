#pragma once
// The add-in's one family of error handling:
// - traced procedures (TracedProc): every procedure of the add-in's windows and modules
//   registers itself on the error service's call stack, runs its body, and on a run-time error
//   asks the service whether to abandon, retry the failing statement or continue with the next
//   one;
// - the member guard (Guarded): a member of a class with numbered errors lets the class's own
//   errors pass and turns any other failure into the class's component failure;
// - resume-next (ResumeNext): a statement whose failure is passed over;
// - outermost handlers (Outermost) and the message box of an error a handler passes over.
//
// Each of them sees every failure as a vb::Error (AsVbError). The scripted user's refusals are
// no exceptions of that kind and pass through all of them untouched.
//
// The body is a sequence of steps; a step is the unit the error path can repeat (retry) or skip
// (continue). Inside a step, `Do` runs one statement under the same rules, which is how a loop
// resumes with its next statement:
//
//   int32_t Sample(...) {
//     int32_t result = 0;
//     TracedProc proc("mFunctions", "Sample");
//     proc.Run({
//         [&] { result = FirstThing(); },
//         [&] { if (result == 0) return Flow::Exit; ... return Flow::Next; },
//         [&] { for (auto& x : items) proc.Do([&] { Work(x); }); },
//     });
//     return result;  // after an abandon, the value it held then
//   }

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/vb/error.h"

namespace brevanto {

// A failure as the run-time error it stands for: a vb::Error as it is, an exhausted heap as
// "Out of memory", any other exception as "Invalid procedure call or argument" with its text.
vb::Error AsVbError(const std::exception& failure);

// What a step tells the procedure: go on with the next step, or leave the procedure now (an
// early Exit Sub / Exit Function, which pops the call stack like the normal end).
enum class Flow { Next, Exit };

// How a traced procedure ended.
enum class Outcome { Completed, Exited, Abandoned };

// A non-owning reference to a step: a callable returning void or Flow. Steps are lambdas that
// live for the full expression in which Run is called.
class Step {
 public:
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Step>>>
  Step(F&& f) noexcept  // NOLINT: implicit by design, so a lambda list reads as a body
      : mObject(const_cast<void*>(static_cast<const void*>(&f))),
        mInvoke(&Invoke<std::remove_reference_t<F>>) {}

  Flow operator()() const { return mInvoke(mObject); }

 private:
  template <typename F>
  static Flow Invoke(void* object) {
    F& f = *static_cast<F*>(object);
    if constexpr (std::is_same_v<decltype(f()), Flow>) {
      return f();
    } else {
      f();
      return Flow::Next;
    }
  }
  void* mObject;
  Flow (*mInvoke)(void*);
};

class TracedProc {
 public:
  // A procedure traced on the error service: Run pushes "Brevanto.<object>.<procedure>" with an
  // empty tag as its first statement; on a run-time error it asks the service what to do.
  TracedProc(std::string_view objectName, std::string_view procedureName);

  // A procedure whose errors are reported in a message box (the description, a line break,
  // "in ", the qualified name, a blank, "at line " and the line number) before it goes on with
  // the next statement. It does not register itself on the call stack. The qualified name is
  // given whole, because these handlers name themselves with their own prefix.
  static TracedProc Reporting(std::string qualifiedName);

  // A traced procedure whose body, once registered, tells of an error in a message box with the
  // OK button and the application title, whose text `message` makes from the error, and then
  // ends as an early exit does (popping its entry). A failure of the registration itself goes
  // to the error service as in every traced procedure.
  using MessageOf = std::string (*)(const vb::Error&);
  static TracedProc EndingOnError(std::string_view objectName, std::string_view procedureName,
                                  MessageOf message);

  TracedProc(const TracedProc&) = delete;
  TracedProc& operator=(const TracedProc&) = delete;
  TracedProc(TracedProc&&) = default;
  ~TracedProc();

  std::string_view QualifiedName() const noexcept { return mName.View(); }

  // Runs the body. A normal end or an early exit pops the call stack. An abandon answer clears
  // the stack (the service decides) and leaves without passing the error on. An error raised
  // while the error path runs leaves to the caller as a vb::Error.
  Outcome Run(std::initializer_list<Step> steps);
  // The one-step body.
  Outcome Run(Step body) { return Run({body}); }

  // One statement inside a step: retried or passed over as the service answers. After an
  // abandon it unwinds to Run, which leaves the procedure.
  void Do(Step statement);
  // Statements inside a step, one after another, each as Do runs one: the steps a shared
  // procedure body leaves to its caller. The first that tells the procedure to leave ends them,
  // and Flow::Exit is returned for the step to pass on.
  Flow Do(std::initializer_list<Step> statements);

 private:
  // "Brevanto.<object>.<procedure>". A project run enters hundreds of thousands of procedures,
  // and their names are short: such a name is held in place, so that entering one allocates
  // nothing.
  class Name {
   public:
    Name(std::string_view title, std::string_view objectName, std::string_view procedureName);
    explicit Name(std::string qualifiedName);
    // Only the characters of the name are copied.
    Name(const Name& other) : mSize(other.mSize), mLong(other.mLong) {
      std::copy_n(other.mShort, mSize, mShort);
    }
    Name& operator=(const Name&) = delete;
    std::string_view View() const noexcept {
      return mLong.empty() ? std::string_view(mShort, mSize) : std::string_view(mLong);
    }

   private:
    static constexpr size_t kShort = 88;
    char mShort[kShort];
    uint8_t mSize = 0;
    std::string mLong;  // a longer name
  };

  enum class Policy { Service, MessageBox, MessageThenExit };
  TracedProc(Name name, Policy policy, bool push);

  // Runs a step under the error path of `policy`. Returns what the step returned; throws the
  // internal abandon or exit signal when the procedure must leave.
  Flow Attempt(const Step& step, Policy policy);
  Flow Attempt(const Step& step) { return Attempt(step, mPolicy); }

  Name mName;
  Policy mPolicy;
  bool mPush;
  bool mPushed = false;
  MessageOf mMessage = nullptr;
};

// Runs an outermost handler (a command-bar click, an IDE event, a window procedure, a timer
// callback, an event of a tool window): an error that an error path passed on and nobody above
// it handles is shown in a message box and goes no further, so it can never end the IDE.
void Outermost(std::string_view where, const std::function<void()>& handler);

// Tells the person of a run-time error that a handler passes over: the text (the error's
// description, with what the handler adds to it) in a message box with the OK button alone, no
// icon and the application title.
void ShowErrorMessage(const std::string& text);

// "On Error Resume Next" for the few helpers that swallow every error after their entry: the
// statement that fails is passed over and the caller sees the result as it stood. False when
// the statement failed.
template <typename F>
bool ResumeNext(F&& statement) {
  try {
    statement();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The numbered errors of a class (CAppSettings, CFile, cConnectReestr ...), as its members'
// error handlers treat them: an error raised with the class's source and a block from
// `firstOwn` to `lastOwn` is the class's own and passes as it is; any other failure becomes the
// component failure, raised with `failureSource` (the class's source when empty).
struct ClassErrors {
  std::string_view source;
  int32_t firstOwn = 1;  // no own errors pass when firstOwn > lastOwn
  int32_t lastOwn = 0;
  int32_t failureBlock = 0;
  std::string_view failureDescription;
  std::string_view failureSource = {};

  bool Own(const std::exception& failure) const;
  // The component failure with its own description alone.
  [[noreturn]] void RaiseFailure() const;
  // The component failure that tells what went wrong: its own description, then `where` (the
  // file or key it worked on, as a phrase: "in the library '...'") and, after a colon, the
  // cause's description. A cause that is already this class's failure told that way (a member
  // that failed inside another) is passed on in its words, so that nothing is said twice.
  [[noreturn]] void RaiseFailure(const std::exception& cause, std::string_view where = {}) const;
};

// The member guard: runs a member's body under its class's rule and returns what the body
// returns. `where` is called only when the body fails, and gives the file or key the member
// worked on for the component failure's description.
template <typename W, typename F>
decltype(auto) Guarded(const ClassErrors& errors, W&& where, F&& body) {
  try {
    return body();
  } catch (const std::exception& failure) {
    if (errors.Own(failure)) throw;
    errors.RaiseFailure(failure, where());
  }
}

template <typename F>
decltype(auto) Guarded(const ClassErrors& errors, F&& body) {
  return Guarded(
      errors, [] { return std::string_view(); }, std::forward<F>(body));
}

}  // namespace brevanto
