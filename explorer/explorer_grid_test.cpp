/*
 * Tests the explorer's grid against a fake IDE. Each test builds projects through the ExplorerTest
 * fixture, loads the explorer and compares the grid's rows, read through AllRows and Captions,
 * with what a load should draw. The shared Example project has known line numbers, so the start,
 * body and count columns can be checked by hand. Later tests change the IDE's code, call
 * RefreshMyComponent to update the model and then LoadParticleTree to redraw one component, and
 * compare the result with a full LoadTree or with row positions taken before the change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/explorer_world.h"

namespace brevanto {
namespace {

using testing::AllRows;
using testing::Captions;
using testing::ExplorerTest;
using testing::RowText;

class ExplorerGridTest : public ExplorerTest {
 protected:
  // The explorer loaded from the IDE, without being shown.
  udProjectExplorer& Loaded() {
    // Each call makes a new explorer and drops the one before; the IDE instance is attached before
    // ProjectTree and LoadTree are called.
    mDoc = std::make_unique<udProjectExplorer>();
    mDoc->VBInstance(mVbe.get());
    mDoc->ProjectTree();
    mDoc->LoadTree();
    return *mDoc;
  }

  // The project of the examples: a saved project with a class, a form and a module.
  void Example() {
    auto project = NewProject("Demo");
    AddComponent(*project, vbide::vbext_ct_StdModule, "modMain",
                 "Option Explicit\r\nSub Main()\r\nEnd Sub");
    auto form = AddComponent(*project, vbide::vbext_ct_VBForm, "frmMain",
                             "Private Sub Form_Load()\r\nEnd Sub\r\n"
                             "Private Sub cmdGo_Click()\r\nEnd Sub\r\n"
                             "Public Property Get Busy() As Boolean\r\nEnd Property");
    // Because the form has a control named cmdGo, cmdGo_Click is listed as a control's event
    // ([Ctl]) while Form_Load stays a procedure ([Proc]).
    form->Designer()
        ->VBControls()
        .Add("VB.CommandButton")
        ->Properties()
        .Item("Name")
        .SetValue(vb::Variant(std::string("cmdGo")));
    AddComponent(*project, vbide::vbext_ct_ClassModule, "CItem",
                 "Private m As Variant\r\n"
                 "Public Property Get Value() As Variant\r\nEnd Property\r\n"
                 "Public Property Let Value(ByVal v As Variant)\r\nEnd Property\r\n"
                 "Public Property Set Value(ByVal v As Variant)\r\nEnd Property");
    // Only Demo is saved, so only its rows carry a file name; Spare has no components, and its
    // row's file column stays empty.
    SaveProject(*project, "Demo.vbp");
    NewProject("Spare");
  }
};

TEST_F(ExplorerGridTest, RowsPicturesKeysAndColumnsOfAFullLoad) {
  Example();
  udProjectExplorer& doc = Loaded();
  const std::string file = mVbe->VBProjects().Item(1)->FileName();
  // Groups come in the order class modules, forms, modules, with each component's members in code
  // order; a saved project's caption adds its file name in brackets.
  EXPECT_EQ(Captions(doc), (std::vector<std::string>{
                               "Demo[Demo.vbp]",
                               "  Class Modules",
                               "    CItem",
                               "      Value [Get]",
                               "      Value [Let]",
                               "      Value [Set]",
                               "  Forms",
                               "    frmMain",
                               "      Form_Load [Proc]",
                               "      cmdGo_Click [Ctl]",
                               "      Busy [Get]",
                               "  Modules",
                               "    modMain",
                               "      Main [Proc]",
                               "Spare",
                           }));
  // Every row: level, node, picture, bold, then the twelve columns.
  const std::vector<std::string> rows = AllRows(doc);
  // A row's key joins the project caption, the group's type number, the component name and the
  // member caption with dots, e.g. "Demo[Demo.vbp].2.CItem.Value [Get]".
  EXPECT_EQ(rows[0], "0+133b|Demo[Demo.vbp]|Demo[Demo.vbp]|Demo|" + file + "|2|||||||");
  EXPECT_EQ(rows[1], "1+135|Class Modules|Demo[Demo.vbp].2|Demo|" + file + "|2|||||||");
  EXPECT_EQ(rows[2], "2+114|CItem|Demo[Demo.vbp].2.CItem|Demo|" + file + "|0|CItem|2||||1|7");
  EXPECT_EQ(rows[3], "3+122|Value [Get]|Demo[Demo.vbp].2.CItem.Value [Get]|Demo|" + file +
                         "|0|CItem|2|2|2|2||");
  EXPECT_EQ(rows[4].substr(0, 6), "3+121|");
  EXPECT_EQ(rows[5].substr(0, 6), "3+120|");
  EXPECT_EQ(rows[7], "2+112|frmMain|Demo[Demo.vbp].5.frmMain|Demo|" + file + "|1|frmMain|5||||0|6");
  EXPECT_EQ(rows[8], "3+123|Form_Load [Proc]|Demo[Demo.vbp].5.frmMain.Form_Load [Proc]|Demo|" +
                         file + "|1|frmMain|5|1|1|2||");
  // cmdGo_Click gets picture 129 rather than the 123 of Form_Load.
  EXPECT_EQ(rows[9].substr(0, 6), "3+129|");
  EXPECT_EQ(rows[12].substr(0, 6), "2+115|");
  EXPECT_EQ(rows[13], "3+123|Main [Proc]|Demo[Demo.vbp].1.modMain.Main [Proc]|Demo|" + file +
                          "|0|modMain|1|2|2|2||");
  EXPECT_EQ(rows[14], "0+133b|Spare|Spare|Spare||2|||||||");

  // Only projects and their groups show after a load; the groups are closed.
  EXPECT_EQ(Captions(doc, true), (std::vector<std::string>{"Demo[Demo.vbp]", "  Class Modules",
                                                           "  Forms", "  Modules", "Spare"}));
  // After a load only the caption column has a width; every other column is hidden.
  for (int32_t col = 1; col < kTreeCols; ++col) EXPECT_EQ(doc.fgTree.ColWidth(col), 0) << col;
  EXPECT_GT(doc.fgTree.ColWidth(0), 0);
  EXPECT_FALSE(doc.btmObject.Enabled());
  EXPECT_FALSE(doc.ViewObject());
}

TEST_F(ExplorerGridTest, TheFilterButtonsDecideWhichMembersHaveRows) {
  Example();
  udProjectExplorer& doc = Loaded();
  struct Case {
    int16_t property, method, control;
    std::vector<std::string> frmMain;
  };
  const Case cases[] = {
      {0, 0, 0, {}},
      {0, 0, 1, {"cmdGo_Click [Ctl]"}},
      {1, 0, 0, {"Busy [Get]"}},
      {0, 1, 0, {"Form_Load [Proc]"}},
      {1, 1, 1, {"Form_Load [Proc]", "cmdGo_Click [Ctl]", "Busy [Get]"}},
  };
  // Each case sets the three buttons, reloads the whole grid and collects the level-3 rows that
  // directly follow frmMain's row.
  for (const Case& c : cases) {
    doc.btnProperty.SetValue(c.property);
    doc.btnMethod.SetValue(c.method);
    doc.btnCtl.SetValue(c.control);
    doc.LoadTree();
    const int32_t form = doc.fgTree.FindRow(vb::Variant(std::string("frmMain")), 0, kColCaption);
    // Row 0 is the Demo project, so frmMain must be found below it.
    ASSERT_GT(form, 0);
    std::vector<std::string> members;
    for (int32_t r = form + 1; r < doc.fgTree.Rows() && doc.fgTree.RowOutlineLevel(r) == 3; ++r)
      members.push_back(doc.fgTree.TextMatrix(r, kColCaption));
    EXPECT_EQ(members, c.frmMain) << c.property << c.method << c.control;
    // Even with no member rows, the form keeps its row and picture 112.
    EXPECT_EQ(doc.PictureId(doc.fgTree.CellPicture(form, 0)), 112) << "the component row stays";
  }
}

TEST_F(ExplorerGridTest, GroupsOfResourceFilesAndEmptyProjectsShowNothing) {
  auto project = NewProject("Res");
  auto resource =
      std::make_shared<vbide::VBComponent>(&project->VBComponents(), vbide::vbext_ct_ResFile);
  resource->SetName("ResOnly");
  project->VBComponents().Append(resource);
  udProjectExplorer& doc = Loaded();
  EXPECT_EQ(Captions(doc), (std::vector<std::string>{"Res"}));
  // The grid shows neither the group nor its component, yet the model keeps the group under key
  // "4".
  EXPECT_TRUE(doc.mProjects()->item("Res")->Find("4"));
}

TEST_F(ExplorerGridTest, ChangeColFgTreeShiftsTheMemberRowsUpToTheNextComponent) {
  Example();
  udProjectExplorer& doc = Loaded();
  // Rows 3 to 5 are the members of CItem (lines 2, 4 and 6), row 6 the next group.
  const std::vector<std::string> before = AllRows(doc);
  doc.ChangeColFgTree(4, 3);
  EXPECT_EQ(doc.fgTree.TextMatrix(3, kColBodyLine), "2");
  EXPECT_EQ(doc.fgTree.TextMatrix(4, kColStartLine), "7");
  EXPECT_EQ(doc.fgTree.TextMatrix(4, kColBodyLine), "7");
  EXPECT_EQ(doc.fgTree.TextMatrix(5, kColBodyLine), "9");
  EXPECT_EQ(doc.fgTree.TextMatrix(5, kColCountLines), "2") << "the line count stays";
  EXPECT_EQ(AllRows(doc)[6], before[6]);
  // Starting on a component row changes nothing.
  const std::vector<std::string> shifted = AllRows(doc);
  doc.ChangeColFgTree(2, 5);
  EXPECT_EQ(AllRows(doc), shifted);
}

TEST_F(ExplorerGridTest, LoadParticleTreeRewritesOneComponentsMemberRowsAsAFullLoadWould) {
  Example();
  udProjectExplorer& doc = Loaded();
  auto project = mVbe->VBProjects().Item(1);
  mVbe->SetActiveVBProject(project);
  auto item = project->VBComponents().Item("CItem")->CodeModule();
  item->InsertLines(2, "Public Sub Reset()\r\nEnd Sub");
  item->DeleteLines(6, 2);  // the Let goes
  // RefreshMyComponent rereads CItem (group 2) into the model; LoadParticleTree then redraws only
  // that component's rows from it.
  doc.RefreshMyComponent("Demo[Demo.vbp]", 2, "CItem");
  doc.LoadParticleTree("Demo", "CItem");
  // The member rows are those of a full load; the component row keeps its counts.
  const int32_t itemRow = doc.FindItemRow("Demo", "CItem");
  std::vector<std::string> partial = AllRows(doc);
  EXPECT_EQ(doc.fgTree.TextMatrix(itemRow, kColLines), "7");
  doc.LoadTree();
  std::vector<std::string> full = AllRows(doc);
  EXPECT_EQ(doc.fgTree.TextMatrix(itemRow, kColLines), "7");
  EXPECT_EQ(doc.fgTree.TextMatrix(itemRow + 1, kColCaption), "Reset [Proc]");
  EXPECT_EQ(partial, full);

  // The last component of the grid: its rows are appended in order.
  auto main = project->VBComponents().Item("modMain")->CodeModule();
  // modMain is the last component of Demo, so its new member rows must land before Spare's project
  // row.
  main->InsertLines(main->CountOfLines() + 1, "Sub Two()\r\nEnd Sub\r\nSub Three()\r\nEnd Sub");
  doc.RefreshMyComponent("Demo[Demo.vbp]", 1, "modMain");
  doc.LoadParticleTree("Demo", "modMain");
  std::vector<std::string> tail = Captions(doc);
  EXPECT_EQ(std::vector<std::string>(tail.end() - 5, tail.end()),
            (std::vector<std::string>{"    modMain", "      Main [Proc]", "      Two [Proc]",
                                      "      Three [Proc]", "Spare"}));

  // No row for the component: nothing changes.
  const std::vector<std::string> now = AllRows(doc);
  // NoSuchThing has no record, and modNew is in the IDE but was never refreshed into the model or
  // drawn, so neither call touches the grid.
  doc.LoadParticleTree("Demo", "NoSuchThing");
  AddComponent(*project, vbide::vbext_ct_StdModule, "modNew", "Sub X()\r\nEnd Sub");
  doc.LoadParticleTree("Demo", "modNew");
  EXPECT_EQ(AllRows(doc), now);

  // Every button released: the component keeps its row and gets no member rows.
  doc.btnProperty.SetValue(0);
  doc.btnMethod.SetValue(0);
  doc.btnCtl.SetValue(0);
  doc.LoadParticleTree("Demo", "CItem");
  const int32_t row = doc.FindItemRow("Demo", "CItem");
  // The member rows are gone, so the row after CItem is the Forms group at level 1.
  EXPECT_EQ(doc.fgTree.RowOutlineLevel(row + 1), 1);
}

TEST_F(ExplorerGridTest, RowSearchesFollowRowsThatMovedBelowAReloadedComponent) {
  Example();
  udProjectExplorer& doc = Loaded();
  auto project = mVbe->VBProjects().Item(1);
  mVbe->SetActiveVBProject(project);
  const int32_t main = doc.FindItemRow("Demo", "modMain");
  ASSERT_GT(main, 0);
  auto item = project->VBComponents().Item("CItem")->CodeModule();
  // The first pass inserts two procedures (four lines), which moves modMain's row down by the two
  // new member rows; the second pass deletes those four lines, and modMain returns to its first
  // row.
  for (const auto& [code, shift] :
       {std::pair{"Sub A()\r\nEnd Sub\r\nSub B()\r\nEnd Sub", 2}, std::pair{"", 0}}) {
    if (*code != '\0') {
      item->InsertLines(2, code);
    } else {
      item->DeleteLines(2, 4);
    }
    doc.RefreshMyComponent("Demo[Demo.vbp]", 2, "CItem");
    doc.LoadParticleTree("Demo", "CItem");
    // FindItemRow must find modMain at its new row rather than at the row it had before the
    // reload.
    EXPECT_EQ(doc.FindItemRow("Demo", "modMain"), main + shift);
    EXPECT_EQ(doc.fgTree.TextMatrix(main + shift, kColCaption), "modMain");
  }
}

TEST_F(ExplorerGridTest, AComponentWhoseRowNamesNoProjectRecordLosesItsMemberRows) {
  Example();
  udProjectExplorer& doc = Loaded();
  mVbe->SetActiveVBProject(mVbe->VBProjects().Item(1));
  const int32_t row = doc.FindItemRow("Demo", "modMain");
  ASSERT_GT(row, 0);
  doc.fgTree.SetTextMatrix(row, kColFile, "");  // the row without a file, the record with one
  // With the file column cleared, the row no longer matches its project record, so
  // LoadParticleTree removes modMain's member rows.
  doc.LoadParticleTree("Demo", "modMain");
  EXPECT_EQ(doc.fgTree.RowOutlineLevel(row + 1), 0) << "the next row is the next project";
}

}  // namespace
}  // namespace brevanto
