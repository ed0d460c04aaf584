// What the Snippet Manager shows beside its tree: the database pane of a library's root row, the
// three pages of a record (its stored component's code, its fragment, the person's notes) with
// their save buttons, the tooltip of a row too wide for its cell, and renaming by a double click.

#include "core/code/code_converter.h"
#include "core/errors/traced.h"
#include "core/os/cfile.h"
#include "library/component_transfer.h"
#include "library/frm_fragment_builder.h"
#include "library/pane_text.h"
#include "library/stored_kind.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "storage/connection_mdb.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "storage/globals.h"

namespace brevanto {

namespace {

// Fills the panes beside the tree for the selected row. A library's root row (RowData 1) shows its
// file's name, extension, path and size. A folder shows neither pane, and a record loads its
// stored columns into mRecord and shows one page at a time. The three save buttons write one
// page's text back into its own column and into mRecord, so later saves and merges start from what
// is stored. Tooltips follow the row under the mouse, and a double click starts a rename.
constexpr const char* kObject = "frmFragmentBuilder";

// The kind label of a stored component.
std::string KindLabel(const std::string& classObj, const std::string& titleObj) {
  // An unknown class gives an empty label, and an empty lblType caption disables btmInsertObject
  // in fgTree_AfterSelChange.
  const StoredKind* kind = FindStoredKind(classObj);
  if (kind == nullptr) return {};
  if (kind->classObj != "FRM") return std::string(kind->label);
  // Forms are told apart by their stored header; any result other than VB form or MDI form is
  // labelled "Form VBA".
  switch (mFunctions::CheckVBAorVBForm(titleObj)) {
    case mFunctions::kFormVB:
      return "Form VB";
    case mFunctions::kFormMDI:
      return "Form MDI";
    default:
      return "Form VBA";
  }
}

}  // namespace

void frmFragmentBuilder::fgTree_AfterSelChange(int32_t /*OldRowSel*/, int32_t /*OldColSel*/,
                                               int32_t NewRowSel, int32_t NewColSel) {
  std::string data;
  TracedProc proc(kObject, "fgTree_AfterSelChange");
  proc.Run({
      [&] {
        if (NewRowSel < 0 || NewColSel < 0) return Flow::Exit;
        data = fgTree.Cell(forms::flexcpData, NewRowSel, NewColSel).ToString();
        // A row with an empty data cell leaves the panes as they are.
        return data.empty() ? Flow::Exit : Flow::Next;
      },
      [&] { ViewObject(DataPart(data, 0), DataPart(data, 1) == "1" ? 1 : 0); },
      [&] { EnableCmdEditAndDelete(NewRowSel, NewColSel, DataPart(data, 1) == "1" ? 1 : 0); },
      [&] { btmInsertObject.SetEnabled(!lblType.Caption().empty()); },
  });
}

void frmFragmentBuilder::ViewObject(const std::string& connName, int32_t kind) {
  TracedProc proc(kObject, "ViewObject");
  proc.Run({
      [&] { return fgTree.Row() >= 0 ? Flow::Next : Flow::Exit; },
      [&] {
        const vb::Variant& data = fgTree.RowData(fgTree.Row());
        // Only a root row holds the number 1 as RowData, and it shows the database pane.
        if (data.IsNumber() && data.ToLong() == 1) {
          C1EMDB.SetVisible(true);
          C1TCodeObject.SetVisible(false);
          ViewParameterMDB(connName);
        } else if (kind == 1) {
          C1EMDB.SetVisible(false);
          C1TCodeObject.SetVisible(false);
        } else {
          C1EMDB.SetVisible(false);
          C1TCodeObject.SetVisible(true);
          ViewWindowsRichTextBox(connName);
        }
      },
      [&] { EnableCmdEditAndDelete(fgTree.Row(), fgTree.Col(), kind); },
  });
}

void frmFragmentBuilder::ViewWindowsRichTextBox(const std::string& connName) {
  TracedProc proc(kObject, "ViewWindowsRichTextBox");
  proc.Run({
      [&] {
        if (connName.empty() || fgTree.Row() < 0) return Flow::Exit;
        // Clears the record first, so fields that the lookup does not fill show as empty.
        mRecord = Record();
        return Flow::Next;
      },
      [&] {
        const vb::Variant& data = fgTree.RowData(fgTree.Row());
        const int32_t nodeId = data.IsNumber() ? data.ToLong() : 0;
        // The return value tells whether the node has a row in List; a record without one shows
        // empty pages until something is saved.
        mRecordInList = Tree(connName).GetRecordsetFromList(
            nodeId, mRecord.Text, mRecord.TitleObj, mRecord.TextObj, mRecord.CompObj,
            mRecord.NameObj, mRecord.ClassObj, mRecord.TextUserNotes);
      },
      [&] {
        lblNameObject.SetCaption(mRecord.NameObj);
        lblType.SetCaption(KindLabel(mRecord.ClassObj, mRecord.TitleObj));
      },
      [&] { ViewC1TCodeObject(); },
  });
}

void frmFragmentBuilder::ViewC1TCodeObject() {
  TracedProc proc(kObject, "ViewC1TCodeObject");
  proc.Run([&] {
    auto show = [](forms::RichTextBox& box, const std::string& text) {
      // The box holds the text as it stands, so that what is saved from it is that text; the
      // record is read and coloured once, straight into the box.
      box.SetDocument(mCodeConverter::MakeExactDocument(text, box.Font().Charset()));
    };
    // Only the visible page is filled; C1TCodeObject_Click refills it when the tab changes. Tabs
    // 0, 1 and 2 show the component code, the fragment and the notes.
    switch (C1TCodeObject.CurrTab()) {
      case 0:
        show(RicCodeObjectFragmentBuilder, mRecord.TextObj);
        break;
      case 1:
        show(RicCodeFragmentBuilder, mRecord.Text);
        break;
      case 2:
        show(RicUserCode, mRecord.TextUserNotes);
        break;
      default:
        break;
    }
  });
}

void frmFragmentBuilder::C1TCodeObject_Click() {
  TracedProc proc(kObject, "C1TCodeObject_Click");
  proc.Run([&] { ViewC1TCodeObject(); });
}

void frmFragmentBuilder::ViewParameterMDB(const std::string& connName) {
  std::string path;
  TracedProc proc(kObject, "ViewParameterMDB");
  proc.Run({
      [&] {
        if (connName.empty()) return Flow::Exit;
        path = vb::Trim(gConnectionMDBs->item(connName)->FileName());
        // A blank file name leaves the labels unchanged.
        return path.empty() ? Flow::Exit : Flow::Next;
      },
      [&] {
        mFile->Init(path);
        if (!mFile->Exists()) {
          // A missing file clears all four labels.
          for (forms::Label* label : {&lblName, &lblExt, &lblPath, &lblSize}) label->SetCaption("");
          return;
        }
        lblName.SetCaption(mFile->FileName());
        lblExt.SetCaption(mFile->FileExt());
        lblPath.SetCaption(mFile->FilePath());
        const double size = mFile->Size();
        // For 2048 bytes this reads "2.00KB (2,048 bytes)".
        lblSize.SetCaption(vb::Format(vb::Variant(size / 1024), "0.00KB") + " (" +
                           vb::Format(vb::Variant(size), "#,##0") + " bytes)");
      },
  });
}

void frmFragmentBuilder::SavePage(const char* procName, forms::RichTextBox& box,
                                  std::string Record::*field,
                                  std::optional<std::string> ListColumns::*column, bool hourglass) {
  std::string text;
  TracedProc proc(kObject, procName);
  proc.Run({
      [&] { return fgTree.Row() >= 0 ? Flow::Next : Flow::Exit; },
      [&] {
        if (hourglass) SetMousePointer(forms::vbHourglass);
      },
      [&] {
        // The stored text where the person left it alone, with its own line breaks.
        text = pane_text::Merged(mRecord.*field, box.Text());
        const vb::Variant& data = fgTree.RowData(fgTree.Row());
        // The column takes the text as it stands, an empty page too: saving an empty page
        // empties the column.
        ListColumns columns;
        // Only this one column gets a value, so each save writes its own page.
        columns.*column = text;
        Tree(CurrentConnName()).SetListColumns(data.IsNumber() ? data.ToLong() : 0, columns);
      },
      [&] {
        // mRecord follows the store, so the next merge compares against the saved text; the row
        // now exists in List.
        mRecord.*field = text;
        mRecordInList = true;
      },
      [&] {
        if (hourglass) SetMousePointer(forms::vbDefault);
      },
  });
}

void frmFragmentBuilder::btmCodeSave_Click() {
  SavePage("btmCodeSave_Click", RicCodeObjectFragmentBuilder, &Record::TextObj,
           &ListColumns::TextObj, true);
}

void frmFragmentBuilder::btmSave_Click() {
  SavePage("btmSave_Click", RicCodeFragmentBuilder, &Record::Text, &ListColumns::Text, true);
}

void frmFragmentBuilder::btmSaveUserCode_Click() {
  // Saving notes does not show the hourglass.
  SavePage("btmSaveUserCode_Click", RicUserCode, &Record::TextUserNotes,
           &ListColumns::TextUserNotes, false);
}

void frmFragmentBuilder::fgTree_MouseMove(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/,
                                          float /*Y*/) {
  TracedProc proc(kObject, "fgTree_MouseMove");
  proc.Run([&] {
    const int32_t row = fgTree.MouseRow();
    // The tooltip is set only when the mouse enters another row; leaving the rows (-1) keeps the
    // last tooltip.
    if (row == mMouseRow) return;
    mMouseRow = row;
    if (row == -1) return;
    fgTree.SetToolTipText(RowTooltip(fgTree, row, 0));
  });
}

void frmFragmentBuilder::fgTree_DblClick() {
  TracedProc proc(kObject, "fgTree_DblClick");
  proc.Run([&] {
    // Row 0 is never edited; fgTree_BeforeEdit refuses the other root rows.
    if (fgTree.Row() > 0 && fgTree.Col() >= 0) fgTree.EditCell();
  });
}

}  // namespace brevanto
