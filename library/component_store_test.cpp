#include "library/component_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/csql_tree.h"
#include "testing/fragment_builder_world.h"

namespace brevanto {
namespace {

using Result = ComponentStored::Result;

class ComponentStoreTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Pool(kMainConnectName, MakeLibrary("Marlith.MDB", testing::kMainLibraryScript));
    // Project1: Class1, Refused (a module), Form1.
    project->VBComponents().Add(vbide::vbext_ct_ClassModule);
    project->VBComponents().Add(vbide::vbext_ct_StdModule)->SetName("Refused");
    project->VBComponents().Add(vbide::vbext_ct_VBForm);
    auto connection = gConnectionMDBs->item(kMainConnectName)->mConnectMDB();
    connection->Execute(
        "CREATE TRIGGER RefuseOne BEFORE UPDATE ON List WHEN NEW.NameObj = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  int32_t NodeCount() {
    const vb::Variant nodes = Trees().item(kMainConnectName)->GetNodes();
    return nodes.GetArray().Extent(1);
  }
  std::string NameObjOf(int32_t nodeId) {
    std::string text, title, body, comp, name, kind, notes;
    Trees()
        .item(kMainConnectName)
        ->GetRecordsetFromList(nodeId, text, title, body, comp, name, kind, notes);
    return name;
  }
};

// What the wizard cannot show: the report of each component, and a component of a type no store
// takes, which the wizard never offers.
TEST_F(ComponentStoreTest, TheReportTellsWhatBecameOfEachComponent) {
  const ComponentChoice class1{"Class1", 1, 1, vbide::vbext_ct_ClassModule};
  const ComponentChoice refused{"Refused", 1, 2, vbide::vbext_ct_StdModule};
  const ComponentChoice form1{"Form1", 1, 3, vbide::vbext_ct_VBForm};
  const ComponentChoice resource{"Res", 1, 1, vbide::vbext_ct_ResFile};
  struct Case {
    const char* what;
    std::vector<ComponentChoice> chosen;
    const char* answer;  // to the error dialog
    std::vector<Result> expected;
  };
  const Case cases[] = {
      {"a type no store takes, passed over",
       {class1, resource, form1},
       "btnIgnore",
       {Result::Stored, Result::NotRead, Result::Stored}},
      {"a type no store takes, abandoned",
       {resource, form1},
       "btnAbort",
       {Result::NotRead, Result::Stored}},
      {"a record refused and passed over",
       {class1, refused, form1},
       "btnIgnore",
       {Result::Stored, Result::NotWritten, Result::Stored}},
      {"the writes abandoned at a refused record",
       {class1, refused, form1},
       "btnAbort",
       {Result::Undone, Result::NotWritten, Result::NotWritten}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t before = NodeCount();
    forms::User::Get().ForForm("frmErrorMessage").Press(c.answer);
    const std::vector<ComponentStored> report =
        StoreComponents(*vbe, Trees(), kMainConnectName, 6, false, c.chosen);
    EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
    ASSERT_EQ(report.size(), c.chosen.size());
    int32_t stored = 0;
    for (size_t i = 0; i < report.size(); ++i) {
      SCOPED_TRACE(report[i].name);
      EXPECT_EQ(report[i].name, c.chosen[i].name);
      EXPECT_EQ(report[i].result, c.expected[i]);
      if (report[i].result == Result::Stored) {
        ++stored;
        EXPECT_EQ(NameObjOf(report[i].nodeId), report[i].name) << "the node reported is its record";
      } else {
        EXPECT_EQ(report[i].nodeId, 0);
      }
    }
    EXPECT_EQ(NodeCount(), before + stored) << "the library holds the stored ones, no more";
    EXPECT_FALSE(std::filesystem::exists(TempVB6()))
        << "no work folder is left, nor the empty TempVB6";
  }
}

// A component named longer than the library keeps, or named like a word of the language, as
// real projects hold them from their files: the first is told and passed over before anything
// is stored, the second stored under its name, and so is the rest.
// A name as long as the IDE reads from a file (255 characters) is told so too, before the
// component is written into the run's work folder, where its file's name would be longer than a
// file system takes.
TEST_F(ComponentStoreTest, ANameLongerThanTheLibraryKeepsIsToldAndTheRestIsStored) {
  const std::string tooLong = "mod" + std::string(48, 'x');
  const std::string longest = "mod" + std::string(252, 'x');
  for (const std::string& name : {tooLong, std::string("Global"), longest}) {
    testing::WriteBytes(File(std::to_string(name.size()) + ".bas"),
                        "Attribute VB_Name = \"" + name + "\"\r\n");
    project->VBComponents().Import(File(std::to_string(name.size()) + ".bas"));
  }
  testing::MessageBoxes boxes;
  forms::User::Get().Answer("OK");
  forms::User::Get().Answer("OK");
  const std::vector<ComponentStored> report =
      StoreComponents(*vbe, Trees(), kMainConnectName, 6, false,
                      {{"Class1", 1, 1, vbide::vbext_ct_ClassModule},
                       {tooLong, 1, 4, vbide::vbext_ct_StdModule},
                       {"Global", 1, 5, vbide::vbext_ct_StdModule},
                       {longest, 1, 6, vbide::vbext_ct_StdModule}});
  ASSERT_EQ(boxes.prompts.size(), 2u);
  size_t i = 0;
  for (const std::string& name : {tooLong, longest})
    EXPECT_EQ(boxes.prompts[i++],
              "The component " + name + " was not stored. Its name \"" + name + "\" has " +
                  std::to_string(name.size()) +
                  " characters, and a library keeps at most 50 of a component's name: give the "
                  "component a shorter name to store it.");
  ASSERT_EQ(report.size(), 4u);
  EXPECT_EQ(report[0].result, Result::Stored);
  EXPECT_EQ(report[1].result, Result::NotRead);
  EXPECT_EQ(report[2].result, Result::Stored);
  EXPECT_EQ(NameObjOf(report[2].nodeId), "Global");
  EXPECT_EQ(report[3].result, Result::NotRead);
}

}  // namespace
}  // namespace brevanto
