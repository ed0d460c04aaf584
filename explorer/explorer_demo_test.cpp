// What a person does in the demo project in the moment before the explorer hears of it: after
// the reports have come through, the grid is what a Refresh draws.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/explorer_world.h"

namespace brevanto {
namespace {

using testing::AllRows;
using testing::Captions;
using testing::ExplorerTest;

class DemoTest : public ExplorerTest {
 public:
  using ExplorerTest::Close;
  using ExplorerTest::Code;
  using ExplorerTest::Type;

 protected:
  bool Shows(udProjectExplorer& doc, const std::string& caption) {
    for (const std::string& row : Captions(doc))
      if (row.find(caption) != std::string::npos) return true;
    return false;
  }
};

// FillCustomer renamed by typing over its name, and the caret leaves it before the key's report
// comes: to the top of the module, up into the procedure above, or with the window closed.
struct Leave {
  const char* name;
  void (*leave)(DemoTest&);
};

[[maybe_unused]] void PrintTo(const Leave& leave, std::ostream* out) {
  *out << leave.name;
}

class CaretLeavesTest : public DemoTest, public ::testing::WithParamInterface<Leave> {};

INSTANTIATE_TEST_SUITE_P(
    EveryWay, CaretLeavesTest,
    ::testing::Values(Leave{"ToTheTop", [](DemoTest& t) { t.Code("modMain"); }},
                      Leave{"UpIntoTheProcedureAbove", [](DemoTest& t) { t.Type("{UP 8}"); }},
                      Leave{"WithTheWindowClosed", [](DemoTest& t) { t.Close("modMain"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(CaretLeavesTest, AProcedureRenamedByTypingIsShownUnderItsNewName) {
  udProjectExplorer& doc = DemoWithExplorer();
  Code("modMain", 29, 24);
  Type("{BACKSPACE 12}Stuffed");
  GetParam().leave(*this);
  Wait(300);
  EXPECT_EQ(AllRows(doc), Rebuilt());
  EXPECT_TRUE(Shows(doc, "Stuffed [Proc]"));
  EXPECT_FALSE(Shows(doc, "FillCustomer [Proc]"));
}

// FillCustomer renamed by letter case alone, and in the same burst a line typed in the
// procedure below it or in the one above it, before the first key's report comes.
TEST_F(DemoTest, AProcedureRenamedByCaseAloneIsShownSoThoughTheModuleGrewInTheSameBurst) {
  udProjectExplorer& doc = DemoWithExplorer();
  for (const int32_t elsewhere : {40, 14}) {
    SCOPED_TRACE(elsewhere);
    const auto module = Component("modMain")->CodeModule();
    const int32_t declaration = module->ProcBodyLine("FillCustomer", vbide::vbext_pk_Proc);
    vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
    const std::string name =
        module->ProcOfLine(declaration, kind) == "FillCustomer" ? "FILLCUSTOMER" : "FillCustomer";
    Code("modMain", declaration, 24);
    Type("{BACKSPACE 12}" + name);
    Code("modMain", elsewhere);
    Type("{ENTER}");
    Wait(300);
    EXPECT_EQ(AllRows(doc), Rebuilt());
    EXPECT_TRUE(Shows(doc, name + " [Proc]"));
  }
}

// Elapsed, the module's last procedure, typed again after it (a procedure of its name and kind,
// which the list passes over), reported, and then renamed on its declaration's line, which keeps
// the count of lines: the renamed one is shown.
TEST_F(DemoTest, ACopyOfTheLastProcedureRenamedIsShown) {
  udProjectExplorer& doc = DemoWithExplorer();
  Code("modMain", 41, 13);
  Type("~~Public Sub Elapsed{(}{)}~End Sub");
  Wait(300);
  EXPECT_EQ(AllRows(doc), Rebuilt());
  Code("modMain", 43, 19);
  Type("{BACKSPACE 7}Zcopy");
  Wait(300);
  EXPECT_EQ(AllRows(doc), Rebuilt());
  EXPECT_TRUE(Shows(doc, "Zcopy [Proc]"));
  EXPECT_TRUE(Shows(doc, "Elapsed [Proc]"));
}

// What was typed in modMain's code window, which is closed before the key's report comes, and
// then another component picked in the Project window or another code window brought in front:
// Elapsed deleted, or a procedure typed.
TEST_F(DemoTest, WhatWasTypedInACodeWindowClosedBeforeTheReportIsShown) {
  struct Case {
    const char* what;
    const char* keys;
    const char* gone;
    const char* come;
  };
  const Case cases[] = {
      {"Elapsed deleted", "{BACKSPACE 104}", "Elapsed [Proc]", nullptr},
      {"a procedure typed", "{ENTER}{ENTER}Public Sub Typed(){ENTER}End Sub", nullptr,
       "Typed [Proc]"},
  };
  udProjectExplorer& doc = DemoWithExplorer();
  const auto module = Component("modMain")->CodeModule();
  const std::string demo = module->Lines(1, module->CountOfLines());
  for (const bool picked : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (picked ? ", CCustomer picked" : ", frmMain in front"));
      Code("modMain", module->CountOfLines(), 13);
      Type(c.keys);
      Close("modMain");
      if (picked) {
        Pick("CCustomer");
      } else {
        Code("frmMain");
      }
      Wait(300);
      EXPECT_EQ(AllRows(doc), Rebuilt());
      if (c.gone != nullptr) {
        EXPECT_FALSE(Shows(doc, c.gone));
      }
      if (c.come != nullptr) {
        EXPECT_TRUE(Shows(doc, c.come));
      }
      // The next case starts from the demo as it was.
      module->DeleteLines(1, module->CountOfLines());
      module->InsertLines(1, demo);
      doc.btnRefresh_Click();
    }
  }
}

// Where the selection goes after what the person does, once the reports have come through: where
// a Refresh puts it, and where showing the explorer again puts it.
TEST_F(DemoTest, TheSelectionAfterAChangeIsWhereARefreshPutsIt) {
  udProjectExplorer& doc = DemoWithExplorer();
  struct Case {
    const char* what;
    std::function<void()> does;
    const char* selected;  // the end of the selected row's key
  };
  const Case cases[] = {
      {"a key in a procedure",
       [&] {
         Code("modMain", 32, 5);
         Type("{RIGHT}{LEFT}");
       },
       ".1.modMain.FillCustomer [Proc]"},
      {"a key in the declarations",
       [&] {
         Code("modMain", 3);
         Type("{RIGHT}{LEFT}");
       },
       ".1.modMain"},
      {"a key in a property, then another component picked in the Project window",
       [&] {
         Code("CCustomer", 8);
         Type("{RIGHT}");
         Pick("frmMain");
       },
       ".5.frmMain"},
      {"a key in a property, then its window closed",
       [&] {
         Code("modMain", 32, 5);
         Code("CCustomer", 8);
         Type("{LEFT}");
         Close("CCustomer");
       },
       ".2.CCustomer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.does();
    Wait(300);
    const std::string selected = SelectedKey(doc);
    EXPECT_TRUE(selected.ends_with(c.selected)) << selected;
    doc.btnRefresh_Click();
    EXPECT_EQ(SelectedKey(doc), selected) << "after a Refresh";
    doc.Hidden();
    ShowAsTheAddIn();
    EXPECT_EQ(SelectedKey(doc), selected) << "shown again";
  }
}

}  // namespace
}  // namespace brevanto
