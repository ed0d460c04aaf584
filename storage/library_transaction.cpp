#include "storage/library_transaction.h"

#include "core/errors/traced.h"
#include "platform/system/files.h"
#include "platform/vb/error.h"

namespace brevanto {

namespace {

// Runs `step` again while another program holds the file, for at most `patience`; then, or for
// any other failure, raises. The error names the file: with what to do about it when it is held,
// with the engine's words (a full disk ...) otherwise.
template <typename Step>
void WhileHeld(const std::string& fileName, std::chrono::milliseconds patience, Step&& step) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    try {
      step();
      return;
    } catch (const vb::Error& e) {
      if (e.Description() != ado::err::kLocked) {
        if (e.Description().find(fileName) != std::string::npos) throw;
        vb::Raise(e.Number(), "The library " + fileName + " cannot be changed: " + e.Description(),
                  e.Source());
      }
      // Each attempt has waited a while of its own for the other writer to finish.
      if (std::chrono::steady_clock::now() - start >= patience)
        vb::Raise(e.Number(),
                  "The library " + fileName +
                      " is being changed by another program, which still holds it. Try again "
                      "once that program has finished.",
                  e.Source());
    }
  }
}

}  // namespace

LibraryTransaction::LibraryTransaction(ado::ConnectionPtr connection, const std::string& fileName,
                                       std::chrono::milliseconds patience)
    : mConnection(std::move(connection)),
      // The list keeps paths as the add-in wrote them ("\Data\Marlith.MDB" below its folder);
      // the person reads them as the system names them.
      mFileName(sys::NativePath(fileName)),
      mPatience(patience) {
  if (!mConnection) vb::Raise(vb::err::kObjectVariableNotSet);
  WhileHeld(mFileName, mPatience, [&] { mConnection->BeginTrans(); });
  mOpen = true;
}

LibraryTransaction::~LibraryTransaction() {
  if (mOpen) ResumeNext([&] { Rollback(); });
}

void LibraryTransaction::Commit() {
  if (!mOpen) return;
  try {
    // Readers of another program may hold the file a moment longer.
    WhileHeld(mFileName, mPatience, [&] { mConnection->CommitTrans(); });
    mOpen = false;
  } catch (const vb::Error&) {
    ResumeNext([&] { Rollback(); });
    throw;
  }
}

void LibraryTransaction::Rollback() {
  if (!mOpen) return;
  mOpen = false;
  mConnection->RollbackTrans();
}

}  // namespace brevanto
