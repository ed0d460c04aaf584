// One change of a library: a failure of the library names its file beside the engine's words.

#include "storage/library_transaction.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/vb/error.h"
#include "testing/library_tree.h"

namespace brevanto {
namespace {

using testing::ErrorOf;
using testing::TestLibrary;

// A change the library cannot keep at its end (a record whose folder is not there, found only as
// the change is made to last) is rolled back, and the error names the library's file.
TEST(LibraryTransactionTest, AChangeTheLibraryCannotKeepNamesTheFileAndGoes) {
  TestLibrary lib;
  lib.Build("F{a}");
  LibraryTransaction change(lib.conn, lib.path);
  lib.Exec("PRAGMA defer_foreign_keys = ON");
  lib.Exec("INSERT INTO List (Id) VALUES (999)");
  const vb::Error e = ErrorOf([&] { change.Commit(); });
  EXPECT_EQ(e.Description(), "The library " + lib.path +
                                 " cannot be changed: You cannot add or change a record because a "
                                 "related record is required in another table.");
  EXPECT_EQ(lib.Count("List"), 0);
}

}  // namespace
}  // namespace brevanto
