#pragma once
// One change of a library that other programs may be changing at the same time (two IDEs on one
// library file): it begins once no other writer holds the file, waiting for one that does, and
// ends in Commit, or in a rollback that leaves the library as it was. Slow work (exports, files
// read) is done before it begins, so that it holds the file only while it writes.

#include <chrono>
#include <string>

#include "platform/adodb/adodb.h"

namespace brevanto {

class LibraryTransaction {
 public:
  // How long a writer waits for another one before it gives up.
  static constexpr std::chrono::seconds kPatience{120};

  // Begins the transaction on the library's connection; inside one that is open already, a
  // savepoint of it. Raises, naming the library's file and what to do, when another program held
  // the file for all of `patience`; nothing is changed then.
  explicit LibraryTransaction(ado::ConnectionPtr connection, const std::string& fileName,
                              std::chrono::milliseconds patience = kPatience);
  ~LibraryTransaction();
  LibraryTransaction(const LibraryTransaction&) = delete;
  LibraryTransaction& operator=(const LibraryTransaction&) = delete;

  // Makes the change last. When the commit fails (after waiting for another program's readers
  // as long as for a writer), the change is rolled back and the error raised.
  void Commit();
  // Leaves the library as it was before the transaction began.
  void Rollback();

 private:
  ado::ConnectionPtr mConnection;
  std::string mFileName;
  std::chrono::milliseconds mPatience;
  bool mOpen = false;
};

}  // namespace brevanto
