// The "File" drop-down of the Snippet Manager: a new library from the template, an existing
// library attached, a library closed.

#include <filesystem>
#include <system_error>

#include "core/dialogs/mfunctions.h"
#include "core/errors/traced.h"
#include "library/frm_fragment_builder.h"
#include "library/template_library.h"
#include "library/work_folder.h"
#include "platform/system/files.h"
#include "platform/vb/strings.h"
#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "storage/globals.h"

namespace brevanto {

namespace {

constexpr const char* kObject = "frmFragmentBuilder";
constexpr int32_t kMessageAlreadyOpened = 15;
constexpr int32_t kMessageCannotClose = 16;

// A path as the file system resolves it: native separators, "." and ".." and links resolved.
std::string Resolved(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path native(sys::NativePath(path));
  std::filesystem::path resolved = std::filesystem::weakly_canonical(native, ec);
  return (ec ? native.lexically_normal() : resolved).string();
}

// True when the path names a database of the list (the main library and the personal database
// included), whatever the case and however the path is written.
bool IsListed(const std::string& path) {
  const vb::Variant list = gConnectReestr->GetAllConnect();
  if (!list.IsArray()) return false;
  const std::string wanted = Resolved(path);
  const vb::Array& entries = list.GetArray();
  for (int32_t i = entries.LBound(1); i <= entries.UBound(1); ++i)
    if (vb::EqualsNoCase(Resolved(entries(i, 1).ToString()), wanted)) return true;
  return false;
}

}  // namespace

void frmFragmentBuilder::btmFile_DropdownItemClick(const forms::ButtonPlusItem& item) {
  std::string connName;
  TracedProc proc(kObject, "btmFile_DropdownItemClick");
  proc.Run({
      [&] { connName = CurrentConnName(); },
      [&] {
        if (item.Key == "NEWDATABASE") {
          NewDataBase();
        } else if (item.Key == "OPENDATABASE") {
          OpenDatabase();
        } else if (item.Key == "CLOSECURRENTDATABASE" && fgTree.Row() >= 0 && !connName.empty()) {
          if (connName == kMainConnectName) {
            mFunctions::myBreak(kMessageCannotClose, connName, "", "");
            return Flow::Exit;
          }
          CloseDatabase(connName);
          if (fgTree.Rows() > 0) fgTree.SetRow(0);
        }
        return Flow::Next;
      },
      [&] { fgTree.SetFocus(); },
  });
}

void frmFragmentBuilder::NewDataBase() {
  std::string fileName;
  TracedProc proc(kObject, "NewDataBase");
  proc.Run({
      [&] {
        return mFunctions::SaveFileName("MS Access (*.mdb)|*.mdb", fileName) ? Flow::Next
                                                                             : Flow::Exit;
      },
      [&] {
        // A library the add-in holds open (the main library, the personal database) is never
        // written over: the path is refused before the template is written.
        if (!IsListed(fileName)) return Flow::Next;
        mFunctions::myBreak(kMessageAlreadyOpened, fileName, "", "");
        return Flow::Exit;
      },
      [&] { WriteTemplateLibrary(fileName); },
      [&] { DynamicConnect(fileName); },
      [&] {
        if (fgTree.Rows() > 0) fgTree.SetRow(fgTree.Rows() - 1);
      },
  });
}

void frmFragmentBuilder::OpenDatabase() {
  std::string fileName;
  TracedProc proc(kObject, "OpenDatabase");
  proc.Run({
      [&] {
        return mFunctions::OPENFILENAME("DataBase File (*.mdb)|*.mdb", fileName) ? Flow::Next
                                                                                 : Flow::Exit;
      },
      [&] { DynamicConnect(fileName); },
  });
}

void frmFragmentBuilder::DynamicConnect(const std::string& fileName) {
  TracedProc proc(kObject, "DynamicConnect");
  proc.Run({
      [&] {
        if (!IsListed(fileName) && gConnectReestr->AddNewConnection(fileName)) return Flow::Next;
        mFunctions::myBreak(kMessageAlreadyOpened, fileName, "", "");
        return Flow::Exit;
      },
      [&] {
        const vb::Variant list = gConnectReestr->GetAllConnect();
        if (!list.IsArray()) return;
        const vb::Array& entries = list.GetArray();
        for (int32_t i = entries.LBound(1); i <= entries.UBound(1); ++i) {
          if (!vb::EqualsNoCase(entries(i, 1).ToString(), fileName)) continue;
          // A file that is no library is dropped from the pool and from the list again.
          OpenListedDatabase(*gConnectionMDBs, gConnectReestr.get(), entries(i, 0).ToString(),
                             fileName);
        }
      },
      [&] { RunLoadTree("", 0); },
  });
}

void frmFragmentBuilder::CloseDatabase(const std::string& connName) {
  TracedProc proc(kObject, "CloseDatabase");
  proc.Run({
      [&] {
        for (int32_t row = fgTree.Rows() - 1; row >= 0; --row) {
          const std::string data = fgTree.Cell(forms::flexcpData, row, 0).ToString();
          if (!data.empty() && DataPart(data, 0) == connName) fgTree.RemoveItem(row);
        }
      },
      [&] { gConnectReestr->DeleteConnection(gConnectionMDBs->item(connName)->FileName()); },
      [&] {
        Tree(connName).Connection(nullptr);
        if (mCurrentTree && mCurrentTree.get() == &Tree(connName)) mCurrentTree.reset();
        mSQLTrees->Remove(connName);
      },
      [&] {
        gConnectionMDBs->item(connName)->CloseConnection();
        gConnectionMDBs->item(connName)->mConnectMDB(nullptr);
        gConnectionMDBs->Remove(connName);
      },
  });
}

}  // namespace brevanto
