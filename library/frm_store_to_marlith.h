#pragma once
// frmStoreToMarlith, "Store to Snippets": a wizard that copies components of the open projects
// into a folder of a library, one record per component. Page "First" shows every project with
// its components grouped by kind, each with a check box; page "Next" shows the open libraries'
// folders, where the person picks the target folder and may add, rename and delete folders made
// during this opening. Run stores the ticked components into the folder, or, in group mode, into
// one new folder per kind inside it.
//
// A component row of page "First" carries its key "P.C.T" in its first cell: the positions of its
// project and of the component in the IDE's collections (from 1) and its component type. A row of
// page "Next" carries "connection name.True|False.1|0": its library, whether it was added during
// this opening, and whether it is a folder (or a library's root).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/component_store.h"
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

// The settings section of the wizard's options.
inline constexpr const char* kStoreToMarlithSection = "Settings\\Marlith\\frmStoreToMarlith";

class frmStoreToMarlith : public forms::Form {
 public:
  frmStoreToMarlith();
  ~frmStoreToMarlith() override;

  // Handed over by the Show procedure before the wizard is shown.
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::C1Tab C1TFirstNext{this, "C1TFirstNext"};
  forms::C1Elastic C1EFirst{&C1TFirstNext, "C1EFirst"};
  forms::C1Elastic C1ENext{&C1TFirstNext, "C1ENext"};

  forms::VSFlexGrid fgTreeBack{&C1EFirst, "fgTreeBack"};
  forms::ButtonPlus btmSelectAll{&C1EFirst, "btmSelectAll"};
  forms::ButtonPlus btmSelectNone{&C1EFirst, "btmSelectNone"};

  forms::VSFlexGrid fgTreeNext{&C1ENext, "fgTreeNext"};
  forms::ButtonPlus btmAddFolder{&C1ENext, "btmAddFolder"};
  forms::ButtonPlus btmEditFolder{&C1ENext, "btmEditFolder"};
  forms::ButtonPlus btmDeleteFolder{&C1ENext, "btmDeleteFolder"};
  forms::CheckBox chkCreateClasses{&C1ENext, "chkCreateClasses"};

  forms::ButtonPlus btmBask{this, "btmBask"};
  forms::ButtonPlus btmNext{this, "btmNext"};
  forms::ButtonPlus btmCancel{this, "btmCancel"};
  forms::ButtonPlus btmHelp{this, "btmHelp"};

  // Page "First": the open projects and their components.
  void RunLoadTreeBack();
  // Page "Next": the open libraries' folders.
  void RunLoadNext();
  // Stores the ticked components into the folder `nodeId` of the library `connName`; with
  // `groupMode` 1, into one new folder per kind inside it (see StoreComponents).
  void RunStoreToMarlith(const std::string& connName, int32_t nodeId, int32_t groupMode);

  // The bitmap a cell of a tree shows, 0 for none.
  int32_t TreeBitmap(const forms::VSFlexGrid& grid, int32_t row) const {
    return mPictures.Bitmap(grid, row, 0);
  }

 private:
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void LoadTreeBack();
  bool EnablebtmNext() const;
  void Tick(const char* procName, const char* text);
  // The ticked components of page "First", in the tree's order.
  std::vector<ComponentChoice> TickedComponents() const;

  void LoadTreeNext(const std::string& connName, const std::string& rootName,
                    const std::string& name, int32_t id);
  void EnableBtmEditAndDelete(int32_t row, int32_t col);
  void AddFolder(const std::string& connName, int32_t parentId);
  void EditFolder();
  void DeleteFolder(const std::string& connName);
  // The current row's key on page "Next", and one of its parts.
  std::string NextKeyPart(int32_t row, int index) const;

  void btmNext_Click();
  void btmBask_Click();
  void btmCancel_Click();
  void btmHelp_Click();
  void btmSelectAll_Click();
  void btmSelectNone_Click();
  void btmAddFolder_Click();
  void btmEditFolder_Click();
  void btmDeleteFolder_Click();
  void fgTreeBack_BeforeEdit(int32_t Row, int32_t Col, bool& Cancel);
  void fgTreeBack_AfterEdit(int32_t Row, int32_t Col);
  void fgTreeBack_AfterCollapse(int32_t Row, int16_t State);
  void fgTreeNext_AfterSelChange(int32_t OldRowSel, int32_t OldColSel, int32_t NewRowSel,
                                 int32_t NewColSel);
  void fgTreeNext_BeforeEdit(int32_t Row, int32_t Col, bool& Cancel);
  void fgTreeNext_AfterEdit(int32_t Row, int32_t Col);
  void fgTreeNext_AfterCollapse(int32_t Row, int16_t State);
  void fgTreeNext_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

  std::unique_ptr<CFormRestore> mFormRestore;
  std::unique_ptr<CSQLTrees> mSQLTrees;
  std::shared_ptr<CSQLTree> mSQLTree;
  TreePictures mPictures;
  int32_t mMouseRow = 0;
  // The row's text when an in-place edit began, for a name the library refuses.
  std::string mNameBeforeEdit;
};

}  // namespace brevanto
