#pragma once
// frmGetFromMarlith, "Insert Snippet": the components stored in the open libraries, in one tree
// with a check box on every record that holds one. The person ticks components and presses Run;
// each ticked component is added to the active project in the order of the rows.
//
// Each row's first cell holds its library's connection name; its row data is the node's ID (1
// for a library's row). A row whose third column names a component is a component row.

#include <cstdint>
#include <memory>
#include <string>

#include "library/library_tree.h"
#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/form.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class CFormRestore;
class CSQLTree;
class CSQLTrees;
class IConnect;

// The settings section of the dialog's column widths.
inline constexpr const char* kGetFromMarlithSection = "Settings\\Marlith\\frmGetFromMarlith";

class frmGetFromMarlith : public forms::Form {
 public:
  frmGetFromMarlith();
  ~frmGetFromMarlith() override;

  // Handed over by the Show procedure before the dialog is shown.
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::C1Elastic C1EAll{this, "C1EAll"};
  forms::VSFlexGrid fgTree{&C1EAll, "fgTree"};
  forms::ButtonPlus btmSelectAll{&C1EAll, "btmSelectAll"};
  forms::ButtonPlus btmSelectNone{&C1EAll, "btmSelectNone"};
  forms::ButtonPlus btmExpand{&C1EAll, "btmExpand"};
  forms::ButtonPlus btmCollapse{&C1EAll, "btmCollapse"};
  forms::ButtonPlus btmRun{&C1EAll, "btmRun"};
  forms::ButtonPlus btmHelp{&C1EAll, "btmHelp"};
  forms::ButtonPlus btmCancel{&C1EAll, "btmCancel"};

  // Empties the grid and shows every open library again; a row becomes current when its node is
  // `id` of the library `name` (for 0, the node of the setting "SelectedFolder").
  void RunLoadTree(const std::string& name, int32_t id);

  // The bitmap a cell of the tree shows, 0 for none.
  int32_t TreeBitmap(int32_t row, int32_t col) const { return mPictures.Bitmap(fgTree, row, col); }

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void LoadTree(const std::string& connName, const std::string& rootName, const std::string& name,
                int32_t id);
  // True when a component row is ticked.
  bool EnablebtmRun() const;
  void Tick(const char* procName, const char* text);

  void btmSelectAll_Click();
  void btmSelectNone_Click();
  void btmExpand_Click();
  void btmCollapse_Click();
  void btmRun_Click();
  void btmHelp_Click();
  void btmCancel_Click();
  void fgTree_AfterCollapse(int32_t Row, int16_t State);
  void fgTree_BeforeEdit(int32_t Row, int32_t Col, bool& Cancel);
  void fgTree_AfterEdit(int32_t Row, int32_t Col);

  std::unique_ptr<CFormRestore> mFormRestore;
  std::unique_ptr<CSQLTrees> mSQLTrees;
  std::shared_ptr<CSQLTree> mSQLTree;
  TreePictures mPictures;
};

}  // namespace brevanto
