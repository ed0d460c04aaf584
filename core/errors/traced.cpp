#include "core/errors/traced.h"

#include <exception>
#include <new>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "platform/forms/control.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"

namespace brevanto {

namespace {

// Unwinds a procedure whose error path answered "abandon" (or an unknown answer) from a nested
// Do back to its Run.
struct AbandonSignal {
  bool clearStack;
};

// An error raised while the error path ran: it is not handled by the same procedure again but
// leaves to the caller as the error it carries.
struct ErrorPathFailure {
  vb::Error error;
};

vb::Error AsVbError(const std::exception& e) {
  if (const auto* ve = dynamic_cast<const vb::Error*>(&e)) return *ve;
  if (dynamic_cast<const std::bad_alloc*>(&e)) return vb::Error(vb::err::kOutOfMemory);
  return vb::Error(vb::err::kInvalidProcedureCall, e.what());
}

}  // namespace

TracedProc::TracedProc(std::string name, Policy policy, bool push)
    : mName(std::move(name)), mPolicy(policy), mPush(push) {}

TracedProc::TracedProc(std::string_view objectName, std::string_view procedureName)
    : TracedProc(
          std::string(kAppTitle) + "." + std::string(objectName) + "." + std::string(procedureName),
          Policy::Service, true) {}

TracedProc TracedProc::Reporting(std::string qualifiedName) {
  return TracedProc(std::move(qualifiedName), Policy::MessageBox, false);
}

TracedProc::~TracedProc() = default;

Flow TracedProc::Attempt(const Step& step) {
  for (;;) {
    vb::Error pending(0);
    try {
      return step();
    } catch (const AbandonSignal&) {
      throw;
    } catch (const ErrorPathFailure&) {
      throw;
    } catch (const forms::ScriptError&) {
      // The scripted user could not act: that ends the test or the scenario, it is no error of
      // the procedure.
      throw;
    } catch (const std::exception& e) {
      pending = AsVbError(e);
    }

    vb::Err().Set(pending);
    int32_t answer = CErrorHandler::kAbandon;
    if (mPolicy == Policy::MessageBox) {
      try {
        forms::MsgBox(
            pending.Description() + "\r\nin " + mName + " at line " + std::to_string(vb::Err().Erl),
            forms::vbOKOnly, "");
      } catch (const forms::ScriptError&) {
        throw;
      } catch (const std::exception& e) {
        throw ErrorPathFailure{AsVbError(e)};
      }
      answer = CErrorHandler::kContinue;
    } else if (gErrorHandler) {
      try {
        answer = gErrorHandler->HandleError("");
      } catch (const forms::ScriptError&) {
        throw;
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

Outcome TracedProc::Run(std::initializer_list<Step> steps) {
  Outcome outcome = Outcome::Completed;
  try {
    // The push is the procedure's first statement, already under its error path: a trace line
    // that cannot be written is an error like any other (the entry is on the stack by then).
    if (mPush && gErrorHandler) {
      Attempt([this] { gErrorHandler->CallStackPush(mName, ""); });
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
  } catch (const ErrorPathFailure& failure) {
    throw failure.error;
  }
  if (mPushed && gErrorHandler) gErrorHandler->CallStackPop();
  return outcome;
}

void Outermost(std::string_view where, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const forms::ScriptError&) {
    throw;
  } catch (const std::exception& e) {
    vb::Error error = AsVbError(e);
    try {
      forms::MsgBox(error.Description() + "\r\nin " + std::string(where), forms::vbCritical, "");
    } catch (const forms::ScriptError&) {
      throw;
    } catch (...) {
      // Nothing more can be told: the IDE must go on.
    }
  }
}

void ShowErrorMessage(const std::string& text) {
  forms::MsgBox(text, forms::vbOKOnly, kAppTitle);
}

}  // namespace brevanto
