#pragma once
// frmFragmentBuilder, the "Snippet Manager": the window of the code fragment library. Its tree
// shows every open library as a block of rows (a bold root row, then the folders and records in
// nested-set order); beside it the database pane describes a library's file and three pages show
// a record's stored component, its fragment and the person's notes. The tree buttons add,
// rename, delete and move folders and records; the "File" drop-down creates, attaches and closes
// libraries; the pages insert into the project and import files; files dropped on the tree become
// records. The window is modeless: the person goes on working in the IDE beside it.
//
// A row is known by hidden values: its row data is the node's ID (1 for a library's root row),
// and the data text of its first cell is the library's connection name, ".", and 1 for a folder
// or root row, 0 for a record.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "library/library_tree.h"
#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/forms/richtextbox.h"

namespace vbide {
class VBE;
}

namespace brevanto {

class CFile;
class CFontRestore;
class CFormRestore;
class CSQLTree;
class CSQLTrees;
class IConnect;
struct ListColumns;

// The settings section of the window's options.
inline constexpr const char* kFragmentBuildSection = "Settings\\Marlith\\frmFragmentBuild";

class frmFragmentBuilder : public forms::Form {
 public:
  frmFragmentBuilder();
  ~frmFragmentBuilder() override;

  // Handed over by the Show procedure before the window is shown.
  vbide::VBE* VBInstance = nullptr;
  IConnect* mConnect = nullptr;

  forms::C1Elastic C1EElasticAll{this, "C1EElasticAll"};
  forms::VSFlexGrid fgTree{&C1EElasticAll, "fgTree"};

  forms::ButtonPlus btmAddFolder{this, "btmAddFolder"};
  forms::ButtonPlus btmAddRecord{this, "btmAddRecord"};
  forms::ButtonPlus btmEditFolder{this, "btmEditFolder"};
  forms::ButtonPlus btmEditRecord{this, "btmEditRecord"};
  forms::ButtonPlus btmDeleteFolder{this, "btmDeleteFolder"};
  forms::ButtonPlus btmDeleteRecord{this, "btmDeleteRecord"};
  forms::ButtonPlus btmMoveUp{this, "btmMoveUp"};
  forms::ButtonPlus btmMoveDown{this, "btmMoveDown"};
  forms::ButtonPlus btmMoveLeft{this, "btmMoveLeft"};
  forms::ButtonPlus btmMoveRight{this, "btmMoveRight"};
  forms::ButtonPlus btmExpand{this, "btmExpand"};
  forms::ButtonPlus btmCollapse{this, "btmCollapse"};
  forms::ButtonPlus btmFile{this, "btmFile"};
  forms::ButtonPlus btmHelp{this, "btmHelp"};
  forms::ButtonPlus btmExit{this, "btmExit"};

  // The database pane.
  forms::C1Elastic C1EMDB{&C1EElasticAll, "C1EMDB"};
  forms::Label lblCaptionName{&C1EMDB, "lblCaptionName"};
  forms::Label lblName{&C1EMDB, "lblName"};
  forms::Label lblCaptionExt{&C1EMDB, "lblCaptionExt"};
  forms::Label lblExt{&C1EMDB, "lblExt"};
  forms::Label lblCaptionPath{&C1EMDB, "lblCaptionPath"};
  forms::Label lblPath{&C1EMDB, "lblPath"};
  forms::Label lblCaptionSize{&C1EMDB, "lblCaptionSize"};
  forms::Label lblSize{&C1EMDB, "lblSize"};

  // The record pages.
  forms::C1Tab C1TCodeObject{&C1EElasticAll, "C1TCodeObject"};
  forms::C1Elastic C1ECode{&C1TCodeObject, "C1ECode"};
  forms::C1Elastic C1EExample{&C1TCodeObject, "C1EExample"};
  forms::C1Elastic C1EUserCode{&C1TCodeObject, "C1EUserCode"};

  forms::Label lblNameObject{&C1ECode, "lblNameObject"};
  forms::Label lblType{&C1ECode, "lblType"};
  forms::RichTextBox RicCodeObjectFragmentBuilder{&C1ECode, "RicCodeObjectFragmentBuilder"};
  forms::ButtonPlus btmCodeSave{&C1ECode, "btmCodeSave"};
  forms::ButtonPlus btmInsertObject{&C1ECode, "btmInsertObject"};
  forms::ButtonPlus btmInsertSelected{&C1ECode, "btmInsertSelected"};
  forms::ButtonPlus btmImportObject{&C1ECode, "btmImportObject"};

  forms::RichTextBox RicCodeFragmentBuilder{&C1EExample, "RicCodeFragmentBuilder"};
  forms::ComboBox ComListObject{&C1EExample, "ComListObject"};
  forms::ButtonPlus btmSave{&C1EExample, "btmSave"};
  forms::ButtonPlus btmInsert{&C1EExample, "btmInsert"};
  forms::ButtonPlus btmInsertSelectedsExample{&C1EExample, "btmInsertSelectedsExample"};
  forms::ButtonPlus btmImportCode{&C1EExample, "btmImportCode"};

  forms::RichTextBox RicUserCode{&C1EUserCode, "RicUserCode"};
  forms::ButtonPlus btmSaveUserCode{&C1EUserCode, "btmSaveUserCode"};

  // Empties the grid and shows every open library again; the node `id` of the library `name` is
  // selected (for 0, the node of the setting "SelectedFolder").
  void RunLoadTree(const std::string& name, int32_t id);
  // Appends one library's block from the current tree.
  void LoadTree(const std::string& connName, const std::string& rootName,
                const std::string& selName, int32_t selId);
  // Enables the tree buttons for the row's kind.
  void EnableCmdEditAndDelete(int32_t row, int32_t col, int32_t kind);

  // True when the record shown has its List row.
  bool RecordInList() const { return mRecordInList; }
  void RecordInList(bool value) { mRecordInList = value; }

  // Libraries (the "File" drop-down).
  void NewDataBase();
  void OpenDatabase();
  void DynamicConnect(const std::string& fileName);
  void CloseDatabase(const std::string& connName);

  // Folders and records. AddFolder answers the new node's ID, 0 when the library stored none.
  int32_t AddFolder(const std::string& connName, int32_t parentId, int32_t kind,
                    const std::string& name, const std::string& objKind);
  void EditFolder(int32_t id);
  void DeleteFolder(const std::string& connName, int32_t id);
  void MoveFolderUP(const std::string& connName, int32_t id, int32_t kind);
  void MoveFolderDown(const std::string& connName, int32_t id, int32_t kind);
  void MoveFolderLeft(const std::string& connName, int32_t id, int32_t kind);
  void MoveFolderRight(const std::string& connName, int32_t id, int32_t kind);

  // The panes.
  void ViewObject(const std::string& connName, int32_t kind);
  void ViewWindowsRichTextBox(const std::string& connName);
  void ViewC1TCodeObject();
  void ViewParameterMDB(const std::string& connName);

  // Insertion and import.
  void InsertSelectedTextInComponent(const std::string& text);
  void WindowsImport(const std::string& filter);
  void ImportFileInList(const std::string& connName, const std::string& fileName, int32_t id);

  // The libraries' trees while the window shows them.
  CSQLTrees* SQLTrees() const { return mSQLTrees.get(); }
  // The bitmap a cell of the tree shows, 0 for none.
  int32_t TreeBitmap(int32_t row) const { return mPictures.Bitmap(fgTree, row, 0); }

 private:
  // The record cache: the List row of the record shown last.
  struct Record {
    std::string Text, TitleObj, TextObj, CompObj, NameObj, ClassObj, TextUserNotes;
  };

  void Form_Load();
  void Form_Activate();
  void Form_Unload(int16_t& Cancel);

  void fgTree_AfterCollapse(int32_t Row, int16_t State);
  void fgTree_AfterSelChange(int32_t OldRowSel, int32_t OldColSel, int32_t NewRowSel,
                             int32_t NewColSel);
  void fgTree_BeforeEdit(int32_t Row, int32_t Col, bool& Cancel);
  void fgTree_AfterEdit(int32_t Row, int32_t Col);
  void fgTree_DblClick();
  void fgTree_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void fgTree_OLEDragDrop(forms::DataObject& Data, int32_t& Effect, int16_t Button, int16_t Shift,
                          float X, float Y);
  void C1TCodeObject_Click();

  void btmAddFolder_Click();
  void btmAddRecord_Click();
  void btmEditFolder_Click();
  void btmEditRecord_Click();
  void btmDeleteFolder_Click();
  void btmDeleteRecord_Click();
  void btmMoveUp_Click();
  void btmMoveDown_Click();
  void btmMoveLeft_Click();
  void btmMoveRight_Click();
  void btmExpand_Click();
  void btmCollapse_Click();
  void btmFile_DropdownItemClick(const forms::ButtonPlusItem& item);
  void btmHelp_Click();
  void btmExit_Click();

  void btmCodeSave_Click();
  void btmSave_Click();
  void btmSaveUserCode_Click();
  void btmInsert_Click();
  void btmInsertSelected_Click();
  void btmInsertSelectedsExample_Click();
  void btmInsertObject_Click();
  void btmImportCode_Click();
  void btmImportObject_Click();

  // AddFolder, the node stored in the library by `store` (parent ID, name), which answers the
  // new node's ID.
  int32_t AddFolder(const std::string& connName, int32_t parentId, int32_t kind,
                    const std::string& name, const std::string& objKind,
                    const std::function<int32_t(int32_t, const std::string&)>& store);
  // The connection name and kind digit of the current row, from its data text.
  std::string CurrentConnName() const;
  int32_t CurrentKind() const;
  // The tree of a library of the window.
  CSQLTree& Tree(const std::string& connName) const;
  // Runs one of the four moves on the current row and shows the tree again.
  void MoveFolder(const char* procName, const std::string& connName, int32_t kind,
                  void (CSQLTree::*move)(int32_t, int32_t));
  // Saves the text of a page's box into one column of the current record.
  void SavePage(const char* procName, forms::RichTextBox& box, std::string Record::*field,
                std::optional<std::string> ListColumns::*column, bool hourglass);
  // Inserts the selection of a page's box; `stored` is the text the box shows.
  void InsertSelection(const char* procName, forms::RichTextBox& box, const std::string& stored);

  std::unique_ptr<CSQLTrees> mSQLTrees;
  std::shared_ptr<CSQLTree> mCurrentTree;
  std::unique_ptr<CFormRestore> mFormRestore;
  std::unique_ptr<CFontRestore> mFontRestore;
  std::unique_ptr<CFile> mFile;
  TreePictures mPictures;
  Record mRecord;
  bool mRecordInList = false;
  int32_t mMouseRow = 0;
  // The row's text when an in-place edit began, for a name the library refuses.
  std::string mNameBeforeEdit;
};

}  // namespace brevanto
