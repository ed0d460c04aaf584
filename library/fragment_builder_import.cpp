// Files that reach the Snippet Manager: a text or component file loaded into the current record,
// and a component dragged out of the IDE and dropped on the tree, which becomes a new record.

#include <optional>

#include "core/dialogs/mfunctions.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "library/component_header.h"
#include "library/component_transfer.h"
#include "library/frm_fragment_builder.h"
#include "library/stored_kind.h"
#include "library/work_folder.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/strings.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmFragmentBuilder";
constexpr const char* kTextFilter = "Text File (*.txt)|*.txt";
constexpr const char* kComponentFilter =
    "Vb File (*.frm;*.bas;*.cls;*dsr;*.dob;*.ctl;*.pag)|*.frm;*.bas;*.cls;*dsr;*.dob;*.ctl;*.pag";

// The text after the last point of a path, "" without one.
std::string ExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

void Refuse(const std::string& why) {
  forms::MsgBox(why, forms::vbOKOnly + forms::vbExclamation, kAppTitle);
}

}  // namespace

void frmFragmentBuilder::btmImportCode_Click() {
  TracedProc proc(kObject, "btmImportCode_Click");
  proc.Run([&] { WindowsImport(kTextFilter); });
}

void frmFragmentBuilder::btmImportObject_Click() {
  TracedProc proc(kObject, "btmImportObject_Click");
  proc.Run([&] { WindowsImport(kComponentFilter); });
}

void frmFragmentBuilder::WindowsImport(const std::string& filter) {
  std::string fileName;
  std::string connName;
  TracedProc proc(kObject, "WindowsImport");
  proc.Run({
      [&] { return mFunctions::OPENFILENAME(filter, fileName) ? Flow::Next : Flow::Exit; },
      [&] { connName = CurrentConnName(); },
      [&] { ImportFileInList(connName, fileName, 0); },
      [&] {
        const std::string ext = vb::UCase(ExtensionOf(fileName));
        // The picture follows the file's extension; an MDI form shows its own at the next load.
        const int32_t bitmap = ext == "FRD" ? 0 : KindBitmap(ext);
        if (bitmap != 0 && fgTree.Row() >= 0) mPictures.Set(fgTree, fgTree.Row(), 0, bitmap);
      },
      [&] { ViewWindowsRichTextBox(connName); },
  });
}

void frmFragmentBuilder::ImportFileInList(const std::string& connName, const std::string& fileName,
                                          int32_t id) {
  int32_t nodeId = id;
  TracedProc proc(kObject, "ImportFileInList");
  proc.Run({
      [&] { fgTree.SetFocus(); },
      [&] {
        if (nodeId != 0) return;
        nodeId = 1;
        if (fgTree.Row() < 0) return;
        const vb::Variant& data = fgTree.RowData(fgTree.Row());
        if (data.IsNumber()) nodeId = data.ToLong();
      },
      [&] { mFunctions::ImportRecordFileObjectToTblList(*mSQLTrees, connName, fileName, nodeId); },
  });
}

void frmFragmentBuilder::fgTree_OLEDragDrop(forms::DataObject& Data, int32_t& /*Effect*/,
                                            int16_t /*Button*/, int16_t /*Shift*/, float /*X*/,
                                            float /*Y*/) {
  std::string file, text, name, kind, connName, why;
  std::optional<StoredComponent> component;
  size_t attribute = 0;
  int32_t row = -1;
  int32_t parent = 0;
  TracedProc proc(kObject, "fgTree_OLEDragDrop");
  proc.Run({
      [&] {
        if (!Data.GetFormat(forms::vbCFFiles) || Data.FilesCount() < 1) return Flow::Exit;
        file = Data.Files(1);
        row = fgTree.MouseRow();
        // Only a component dragged out of the IDE, which arrives as a temporary file, and only
        // onto a row.
        const std::string ext = ExtensionOf(file);
        if (ext.empty() || vb::InStr(ext, "tmp", vb::Compare::Text) == 0 || row < 0)
          return Flow::Exit;
        return Flow::Next;
      },
      [&] {
        text = mFunctions::GetFile(file);
        const int32_t p = vb::InStr(text, "Attribute VB_Name", vb::Compare::Text);
        if (p == 0) return Flow::Exit;
        attribute = static_cast<size_t>(p - 1);
        kind = HeaderKind(text.substr(0, attribute));
        return kind.empty() ? Flow::Exit : Flow::Next;
      },
      [&] {
        // The companion comes from the folder the file was dropped from, whatever the designer
        // calls it; the record refers to it under the component's own name.
        name = AttributeLineName(text, attribute);
        component = mFunctions::ReadComponent(text, kind, name,
                                              file.substr(0, file.find_last_of("\\/") + 1), why);
        if (component) return Flow::Next;
        Refuse("\"" + name + "\" was not stored. " + why);
        return Flow::Exit;
      },
      [&] {
        fgTree.SetRow(row);
        const vb::Variant& data = fgTree.RowData(row);
        parent = data.IsNumber() ? data.ToLong() : 0;
        const std::string cell = fgTree.Cell(forms::flexcpData, row, 0).ToString();
        connName = DataPart(cell, 0);
        if (DataPart(cell, 1) == "0") {
          // Dropped on a record: the record goes into that record's folder.
          const int32_t folderRow = fgTree.GetNodeRow(row, forms::flexNTParent);
          if (folderRow >= 0) {
            fgTree.SetRow(folderRow);
            const vb::Variant& folderData = fgTree.RowData(folderRow);
            parent = folderData.IsNumber() ? folderData.ToLong() : 0;
          }
        }
      },
      [&] {
        // The record and its contents are stored together, or the library stays as it was.
        const int32_t added =
            AddFolder(connName, parent, 0, component->NameObj, kind,
                      [&](int32_t parentId, const std::string& nodeName) {
                        return Tree(connName).AddRecord(nodeName, parentId, component->Columns());
                      });
        return added != 0 ? Flow::Next : Flow::Exit;
      },
      [&] { fgTree.SetFocus(); },
      [&] { ViewWindowsRichTextBox(connName); },
      [&] { btmInsertObject.SetEnabled(!lblType.Caption().empty()); },
      [&] { C1TCodeObject.SetCurrTab(0); },
  });
}

}  // namespace brevanto
