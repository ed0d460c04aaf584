#include "core/errors/traced.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"

namespace brevanto {

namespace {

// Unwinds a procedure whose error path answered "abandon" (or an unknown answer) from a nested
// Do back to its Run.
struct AbandonSignal {
  bool clearStack;
};

// Ends a procedure whose error path told of the error and leaves as an early exit does.
struct ExitSignal {};

// An error raised while the error path ran: it is not handled by the same procedure again but
// leaves to the caller as the error it carries.
struct ErrorPathFailure {
  vb::Error error;
};

}  // namespace

vb::Error AsVbError(const std::exception& failure) {
  if (const auto* error = dynamic_cast<const vb::Error*>(&failure)) return *error;
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return vb::Error(vb::err::kOutOfMemory);
  return vb::Error(vb::err::kInvalidProcedureCall, failure.what());
}

bool ClassErrors::Own(const std::exception& failure) const {
  const auto* error = dynamic_cast<const vb::Error*>(&failure);
  if (error == nullptr || error->Source() != source) return false;
  const int32_t block = error->Number() - vb::kObjectError;
  return block >= firstOwn && block <= lastOwn;
}

void ClassErrors::RaiseFailure() const {
  vb::RaiseObjectError(failureBlock, std::string(failureDescription),
                       std::string(failureSource.empty() ? source : failureSource));
}

void ClassErrors::RaiseFailure(const std::exception& cause, std::string_view where) const {
  const vb::Error error = AsVbError(cause);
  const std::string& said = error.Description();
  std::string description(failureDescription);
  if (!said.starts_with(description)) {
    // A cause that names the file itself (the engine's disk errors do) is not told it again.
    const size_t open = where.find('\'');
    const size_t close = where.rfind('\'');
    const bool named =
        open != close && said.find(where.substr(open, close - open + 1)) != std::string::npos;
    if (!where.empty() && !named) description.append(" ").append(where);
    if (!said.empty()) description.append(": ").append(said);
  } else {
    description = said;
  }
  vb::RaiseObjectError(failureBlock, std::move(description),
                       std::string(failureSource.empty() ? source : failureSource));
}

TracedProc::Name::Name(std::string_view title, std::string_view objectName,
                       std::string_view procedureName) {
  const size_t size = title.size() + objectName.size() + procedureName.size() + 2;
  char* out = mShort;
  if (size > kShort) {
    mLong.resize(size);
    out = mLong.data();
  } else {
    mSize = static_cast<uint8_t>(size);
  }
  out = std::copy(title.begin(), title.end(), out);
  *out++ = '.';
  out = std::copy(objectName.begin(), objectName.end(), out);
  *out++ = '.';
  std::copy(procedureName.begin(), procedureName.end(), out);
}

TracedProc::Name::Name(std::string qualifiedName) {
  if (qualifiedName.size() > kShort) {
    mLong = std::move(qualifiedName);
    return;
  }
  std::copy(qualifiedName.begin(), qualifiedName.end(), mShort);
  mSize = static_cast<uint8_t>(qualifiedName.size());
}

TracedProc::TracedProc(Name name, Policy policy, bool push)
    : mName(std::move(name)), mPolicy(policy), mPush(push) {}

TracedProc::TracedProc(std::string_view objectName, std::string_view procedureName)
    : mName(kAppTitle, objectName, procedureName), mPolicy(Policy::Service), mPush(true) {}

TracedProc TracedProc::Reporting(std::string qualifiedName) {
  return TracedProc(Name(std::move(qualifiedName)), Policy::MessageBox, false);
}

TracedProc TracedProc::EndingOnError(std::string_view objectName, std::string_view procedureName,
                                     MessageOf message) {
  TracedProc proc(objectName, procedureName);
  proc.mPolicy = Policy::MessageThenExit;
  proc.mMessage = message;
  return proc;
}

TracedProc::~TracedProc() = default;

Flow TracedProc::Attempt(const Step& step, Policy policy) {
  for (;;) {
    // Made only when a step fails: a step that runs through costs no error object, not even
    // the room for one, which every step of every procedure would clear.
    std::unique_ptr<vb::Error> caught;
    try {
      return step();
    } catch (const std::exception& e) {
      // The signals of the error path are no std::exception and leave as they are, as do the
      // scripted user's refusals, which end the test or the scenario.
      caught = std::make_unique<vb::Error>(AsVbError(e));
    }
    const vb::Error& pending = *caught;

    vb::Err().Set(pending);
    int32_t answer = CErrorHandler::kAbandon;
    if (policy == Policy::MessageBox || policy == Policy::MessageThenExit) {
      try {
        if (policy == Policy::MessageBox) {
          forms::MsgBox(pending.Description() + "\r\nin " + std::string(mName.View()) +
                            " at line " + std::to_string(vb::Err().Erl),
                        forms::vbOKOnly, "");
        } else {
          ShowErrorMessage(mMessage(pending));
        }
      } catch (const std::exception& e) {
        throw ErrorPathFailure{AsVbError(e)};
      }
      vb::Err().Clear();
      if (policy == Policy::MessageThenExit) throw ExitSignal{};
      return Flow::Next;
    } else if (gErrorHandler) {
      try {
        answer = gErrorHandler->HandleError("");
      } catch (const std::exception& e) {
        throw ErrorPathFailure{AsVbError(e)};
      }
    } else {
      // No service (the add-in is not connected): the error goes to the caller as it is.
      throw ErrorPathFailure{pending};
    }

    switch (answer) {
      case CErrorHandler::kRetry:
        vb::Err().Clear();
        continue;
      case CErrorHandler::kContinue:
        vb::Err().Clear();
        return Flow::Next;
      case CErrorHandler::kAbandon:
        vb::Err().Clear();
        throw AbandonSignal{true};
      default:
        vb::Err().Clear();
        throw AbandonSignal{false};
    }
  }
}

void TracedProc::Do(Step statement) {
  Attempt(statement);
}

Flow TracedProc::Do(std::initializer_list<Step> statements) {
  for (const Step& statement : statements) {
    if (Attempt(statement) == Flow::Exit) return Flow::Exit;
  }
  return Flow::Next;
}

Outcome TracedProc::Run(std::initializer_list<Step> steps) {
  Outcome outcome = Outcome::Completed;
  try {
    // The push is the procedure's first statement, already under its error path: a trace line
    // that cannot be written is an error like any other (the entry is on the stack by then).
    if (mPush && gErrorHandler) {
      Attempt([this] { gErrorHandler->CallStackPush(mName.View(), ""); }, Policy::Service);
      mPushed = true;
    }
    for (const Step& step : steps) {
      if (Attempt(step) == Flow::Exit) {
        outcome = Outcome::Exited;
        break;
      }
    }
  } catch (const AbandonSignal& signal) {
    if (signal.clearStack && gErrorHandler) gErrorHandler->CallStackClear();
    return Outcome::Abandoned;
  } catch (const ExitSignal&) {
    outcome = Outcome::Exited;
  } catch (const ErrorPathFailure& failure) {
    throw failure.error;
  }
  if (mPushed && gErrorHandler) gErrorHandler->CallStackPop();
  return outcome;
}

void Outermost(std::string_view where, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    vb::Error error = AsVbError(e);
    try {
      forms::MsgBox(error.Description() + "\r\nin " + std::string(where), forms::vbCritical, "");
    } catch (const std::exception&) {
      // Nothing more can be told: the IDE must go on.
    }
  }
}

void ShowErrorMessage(const std::string& text) {
  forms::MsgBox(text, forms::vbOKOnly, kAppTitle);
}

}  // namespace brevanto
