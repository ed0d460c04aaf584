// What a person does in the demo project in the moment before the explorer hears of it: after
// the reports have come through, the grid is what a Refresh draws.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brevanto
