#pragma once
// The Snippet Manager's checks: a main library with folders and records of several kinds, the
// personal database in the pool (never shown), and the window shown modeless as the host shows
// it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/frm_fragment_builder.h"
#include "testing/library_world.h"

namespace brevanto::testing {

// The main library: Tools{Strings{Trim} Module} Docs{MDI}, a caption of its own.
//   row 0 Main Library, 1 Tools, 2 Strings, 3 Trim, 4 Module, 5 Docs, 6 MDI
inline constexpr const char* kMainLibraryScript = R"(
UPDATE NameMDB SET Name = 'Main Library';
UPDATE Tree SET rgt = 14 WHERE ID = 1;
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (2, 'Tools', 2, 9, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (3, 'Strings', 3, 6, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (4, 'Trim', 4, 5, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (5, 'Module', 7, 8, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (6, 'Docs', 10, 13, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (7, 'MDI', 11, 12, 0);
INSERT INTO List (Id, [Text], TextUserNotes) VALUES (4, 'Function MyTrim(s)', 'use it well');
INSERT INTO List (Id, TitleObj, TextObj, NameObj, ClassObj) VALUES (5, 'Attribute VB_Name = "Module1"
', 'Option Explicit
', 'Module1', 'BAS');
INSERT INTO List (Id, TitleObj, TextObj, NameObj, ClassObj) VALUES (7, 'VERSION 5.00
Begin VB.MDIForm MDIForm1 
End
Attribute VB_Name = "MDIForm1"
Attribute VB_Exposed = False
', '', 'MDIForm1', 'FRD');
)";

class FragmentBuilderTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    mainPath = MakeLibrary("Marlith.MDB", kMainLibraryScript);
    personalPath = MakeLibrary("Personal.MDB");
  }

  void TearDown() override {
    if (window && window->IsLoaded()) forms::Unload(*window);
    window.reset();
    LibraryTest::TearDown();
  }

  // The pool as the add-in opens it: the main library, the personal database, then others.
  void OpenPool(const std::vector<std::pair<std::string, std::string>>& others = {},
                bool main = true) {
    if (main) Pool(kMainConnectName, mainPath);
    Pool(kPersonalConnectName, personalPath);
    for (const auto& [name, path] : others) Pool(name, path);
  }

  frmFragmentBuilder& Show() {
    window = std::make_unique<frmFragmentBuilder>();
    window->VBInstance = vbe.get();
    window->mConnect = &connect;
    connect.window = window.get();
    window->Show(forms::vbModeless);
    return *window;
  }

  // The rows of the tree as "level text", one per row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < window->fgTree.Rows(); ++r)
      rows.push_back(std::to_string(window->fgTree.RowOutlineLevel(r)) + " " +
                     window->fgTree.TextMatrix(r, 0));
    return rows;
  }
  std::string Data(int32_t row) const {
    return window->fgTree.Cell(forms::flexcpData, row, 0).ToString();
  }
  int32_t RowId(int32_t row) const {
    const vb::Variant& data = window->fgTree.RowData(row);
    return data.IsEmpty() ? -1 : data.ToLong();
  }
  // The enabled tree buttons, in the order of the row of buttons.
  std::string Enabled() const {
    std::string out;
    for (const forms::ButtonPlus* b :
         {&window->btmAddFolder, &window->btmAddRecord, &window->btmEditFolder,
          &window->btmEditRecord, &window->btmDeleteFolder, &window->btmDeleteRecord,
          &window->btmMoveUp, &window->btmMoveDown, &window->btmMoveLeft, &window->btmMoveRight})
      out += b->Enabled() ? "1" : "0";
    return out;
  }

  std::string mainPath;
  std::string personalPath;
  RecordingConnect connect;
  std::unique_ptr<frmFragmentBuilder> window;
};

}  // namespace brevanto::testing
