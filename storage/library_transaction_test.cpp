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
  // As the database list keeps the main library: the add-in's folder, then "\Data\Marlith.MDB".
  // The person reads it with one kind of separator, as the system names it.
  const std::string folder = lib.path.substr(0, lib.path.rfind('/'));
  const std::string listed = folder + "\\" + lib.path.substr(folder.size() + 1);
  LibraryTransaction change(lib.conn, listed);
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
