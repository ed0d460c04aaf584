#pragma once
// What the library's checks share: a scratch folder that is also the system's temporary folder,
// a registry hive of its own, the error service and the settings store as the add-in makes
// them, library databases built from Data/Library.sql in the pool, the add-in's resources, the
// IDE with one project, an add-in object that notes what the windows ask of it, and component
// files of every kind as the IDE writes them.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "library/frm_get_from_marlith.h"
#include "library/frm_store_to_marlith.h"
#include "library/template_library.h"
#include "platform/adodb/adodb.h"
#include "platform/adodb/database.h"
#include "platform/adodb/sql_script.h"
#include "platform/forms/form.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/resource.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "storage/globals.h"
#include "testing/addin_world.h"
#include "testing/recording_connect.h"
#include "testing/sample_projects.h"
#include "testing/scratch_folder.h"

namespace brevanto::testing {

// A file's bytes, read and written whole (its folders made) by the stand-ins' own helpers.
inline constexpr auto& ReadBytes = testkit::ReadFile;
inline constexpr auto& WriteBytes = testkit::WriteFile;

// The store wizard as a person runs it: every component of the open projects ticked, then stored
// into the folder of row `folderRow` of the page "Next" (row 0 the main library's top).
inline void StoreEveryComponent(vbide::VBE& vbe, RecordingConnect& connect, int32_t folderRow) {
  frmStoreToMarlith store;
  store.VBInstance = &vbe;
  store.mConnect = &connect;
  connect.window = &store;
  forms::User::Get()
      .ForForm("frmStoreToMarlith")
      .Press("btmSelectAll")
      .Press("btmNext")
      .Select("fgTreeNext", folderRow)
      .Press("btmNext");
  store.Show(forms::vbModal);
}

// Insert Snippet as a person runs it on a new empty project, made the active one: every record of
// the library's top level ticked and restored. Returns that project.
inline std::shared_ptr<vbide::VBProject> InsertEveryComponent(vbide::VBE& vbe,
                                                              RecordingConnect& connect) {
  auto empty = vbe.VBProjects().Add(vbide::vbext_pt_StandardExe);
  vbe.SetActiveVBProject(empty);
  frmGetFromMarlith insert;
  insert.VBInstance = &vbe;
  insert.mConnect = &connect;
  connect.window = &insert;
  forms::User::Get().ForForm("frmGetFromMarlith").Press("btmSelectAll").Press("btmRun");
  insert.Show(forms::vbModal);
  return empty;
}

// Component files of every kind, as the IDE writes them, in Windows-1252 with CR LF: file name
// to bytes. The form's companion holds NUL and bytes from 0x80 to 0xFF.
inline std::map<std::string, std::string> ComponentFiles() {
  std::string frx("\x00\x01\x02\r\n\x1A", 6);
  for (int b = 0x80; b <= 0xFF; ++b) frx += static_cast<char>(b);
  frx += std::string("\x00\x00lt\x00", 5);
  std::map<std::string, std::string> files;
  files["Module1.bas"] =
      "Attribute VB_Name = \"Module1\"\r\n"
      "Option Explicit\r\n"
      "' Gr\xFC\xDF"
      "e\r\n"
      "Public Function Twice(x As Long) As Long: Twice = 2 * x: End Function\r\n";
  files["Class1.cls"] =
      "VERSION 1.0 CLASS\r\n"
      "BEGIN\r\n"
      "  MultiUse = -1  'True\r\n"
      "  Persistable = 0  'NotPersistable\r\n"
      "  DataBindingBehavior = 0  'vbNone\r\n"
      "  DataSourceBehavior  = 0  'vbNone\r\n"
      "  MTSTransactionMode  = 0  'NotAnMTSObject\r\n"
      "END\r\n"
      "Attribute VB_Name = \"Class1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = True\r\n"
      "Attribute VB_PredeclaredId = False\r\n"
      "Attribute VB_Exposed = False\r\n"
      "Option Explicit\r\n"
      "Private mValue As Long\r\n"
      "\r\n"
      "Public Property Get Value() As Long\r\n"
      "Attribute Value.VB_UserMemId = 0\r\n"
      "    Value = mValue\r\n"
      "End Property\r\n";
  files["Form1.frm"] =
      "VERSION 5.00\r\n"
      "Begin VB.Form Form1 \r\n"
      "   Caption         =   \"Form1\"\r\n"
      "   ClientHeight    =   3195\r\n"
      "   Icon            =   \"Form1.frx\":0000\r\n"
      "   Begin VB.TextBox Text1 \r\n"
      "      Text            =   \"Text1\"\r\n"
      "   End\r\n"
      "   Begin VB.Image Image1 \r\n"
      "      Picture         =   \"Form1.frx\":0006\r\n"
      "   End\r\n"
      "End\r\n"
      "Attribute VB_Name = \"Form1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = False\r\n"
      "Attribute VB_PredeclaredId = True\r\n"
      "Attribute VB_Exposed = False\r\n"
      "Option Explicit\r\n"
      "\r\n"
      "Private Sub Form_Load()\r\n"
      "    Text1.Text = \"caf\xE9\"\r\n"
      "End Sub\r\n";
  files["Form1.frx"] = frx;
  files["MDIForm1.frm"] =
      "VERSION 5.00\r\n"
      "Begin VB.MDIForm MDIForm1 \r\n"
      "   Caption         =   \"MDIForm1\"\r\n"
      "End\r\n"
      "Attribute VB_Name = \"MDIForm1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = False\r\n"
      "Attribute VB_PredeclaredId = True\r\n"
      "Attribute VB_Exposed = False\r\n";
  files["UserForm1.frm"] =
      "VERSION 5.00\r\n"
      "Begin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} UserForm1 \r\n"
      "   Caption         =   \"UserForm1\"\r\n"
      "   OleObjectBlob   =   \"UserForm1.frx\":0000\r\n"
      "End\r\n"
      "Attribute VB_Name = \"UserForm1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = False\r\n"
      "Attribute VB_PredeclaredId = True\r\n"
      "Attribute VB_Exposed = False\r\n";
  files["UserForm1.frx"] = std::string("\x00VBA\x00", 5);
  files["UserControl1.ctl"] =
      "VERSION 5.00\r\n"
      "Begin VB.UserControl UserControl1 \r\n"
      "   ClientHeight    =   3600\r\n"
      "End\r\n"
      "Attribute VB_Name = \"UserControl1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = True\r\n"
      "Attribute VB_PredeclaredId = False\r\n"
      "Attribute VB_Exposed = False\r\n"
      "Option Explicit\r\n";
  files["PropertyPage1.pag"] =
      "VERSION 5.00\r\n"
      "Begin VB.PropertyPage PropertyPage1 \r\n"
      "   Caption         =   \"PropertyPage1\"\r\n"
      "End\r\n"
      "Attribute VB_Name = \"PropertyPage1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = True\r\n"
      "Attribute VB_PredeclaredId = False\r\n"
      "Attribute VB_Exposed = False\r\n";
  files["UserDocument1.dob"] =
      "VERSION 5.00\r\n"
      "Begin VB.UserDocument UserDocument1 \r\n"
      "   Picture         =   \"UserDocument1.dox\":0000\r\n"
      "End\r\n"
      "Attribute VB_Name = \"UserDocument1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = True\r\n"
      "Attribute VB_PredeclaredId = False\r\n"
      "Attribute VB_Exposed = True\r\n"
      "Option Explicit\r\n";
  files["UserDocument1.dox"] = std::string("\xFF\x00\x81\x8D\x8F\x90\x9D", 7);
  files["DataEnvironment1.dsr"] =
      "VERSION 5.00\r\n"
      "Begin {C0E45035-5775-11D0-B388-00A0C9055D8E} DataEnvironment1 \r\n"
      "   ClientHeight    =   6450\r\n"
      "End\r\n"
      "Attribute VB_Name = \"DataEnvironment1\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\n"
      "Attribute VB_Creatable = True\r\n"
      "Attribute VB_PredeclaredId = True\r\n"
      "Attribute VB_Exposed = False\r\n";
  files["Notes.txt"] = "Sub Hello()\r\n    MsgBox \"Hello\"\r\nEnd Sub\r\n";
  return files;
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tmp = getenv("TMPDIR")) mOldTmp = tmp;
    std::filesystem::create_directories(mFolder / "tmp");
    setenv("TMPDIR", (mFolder / "tmp").c_str(), 1);
    reg::UseHiveFile(File("registry.reg"));
    win::ResetWindowSystem();
    win::Clock::UseManualClock();
    win::RegisterResourceFolder(std::string(BREVANTO_SOURCE_DIR) + "/resources");
    RegisterTemplateResource();
    forms::User::Get().Reset();
    vb::SetLocale(vb::Locale{});
    vb::PinNow(vb::Date{vb::DateSerial(2026, 12, 13).serial + vb::TimeSerial(9, 5, 3).serial});
    vb::Err().Clear();
    gErrorHandler = std::make_unique<CErrorHandler>();
    // The log keeps what the error dialog showed, for the report of a check that failed.
    gErrorHandler->Init(CErrorHandler::kActionErrorLog | CErrorHandler::kActionDialog,
                        File("Error Log.txt"), true, false, 2, File("Tracing Log.txt"));
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    gConnectReestr = std::make_unique<cConnectReestr>();
    gConnectReestr->Init(gAppSettings.get());
    vbe = vbide::VBE::Create();
    project = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  }

  void TearDown() override {
    if (HasFailure() && std::filesystem::exists(File("Error Log.txt")))
      std::cerr << ReadBytes(File("Error Log.txt"));
    trees.reset();
    project.reset();
    vbe.reset();
    gConnectReestr.reset();
    gConnectionMDBs.reset();
    gAppSettings.reset();
    gErrorHandler.reset();
    forms::User::Get().Reset();
    win::ResetWindowSystem();
    vb::UnpinNow();
    if (mOldTmp.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", mOldTmp.c_str(), 1);
    }
  }

  std::string File(const std::string& name) const { return (mFolder / name).string(); }
  std::filesystem::path TempVB6() const { return mFolder / "tmp" / "TempVB6"; }

  // A library built from Data/Library.sql, then the statements given.
  std::string MakeLibrary(const std::string& name, const std::string& script = {}) {
    const std::string path = File(name);
    ado::BuildDatabase(path, {DataSource("Library.sql")});
    if (!script.empty()) {
      auto connection = std::make_shared<ado::Connection>();
      connection->Properties("Data Source").Value = path;
      connection->Open();
      ado::RunSqlScript(*connection, script);
      connection->Close();
    }
    return path;
  }

  // A database that is no library: one table of its own.
  std::string MakeDatabase(const std::string& name) {
    const std::string path = File(name);
    ado::CreateDatabase(path);
    auto connection = std::make_shared<ado::Connection>();
    connection->Properties("Data Source").Value = path;
    connection->Open();
    connection->Execute("CREATE TABLE Other (Id LONG)");
    connection->Close();
    return path;
  }

  // Opens the database into the pool under the name and lists it, as the add-in does.
  void Pool(const std::string& connectName, const std::string& path) {
    gConnectReestr->SaveConnect(connectName, path);
    gConnectionMDBs->Add(std::make_shared<cConnectionMDB>(), connectName);
    auto entry = gConnectionMDBs->item(connectName);
    entry->NameConnect(connectName);
    entry->FileName(path);
    ASSERT_TRUE(entry->OpenConnection());
    // A scratch library need not survive a power cut: skip the waits for the disk.
    sqlite3_exec(entry->mConnectMDB()->Database().Handle(), "PRAGMA synchronous = OFF", nullptr,
                 nullptr, nullptr);
  }

  // The trees of every library of the pool but the personal database, as a window builds them.
  CSQLTrees& Trees() {
    trees = std::make_unique<CSQLTrees>();
    for (const auto& entry : gConnectionMDBs->NewEnum()) {
      if (entry->NameConnect() == kPersonalConnectName) continue;
      auto tree = std::make_shared<CSQLTree>();
      trees->Add(tree, entry->NameConnect());
      tree->Connection(entry->mConnectMDB());
      tree->TableName("Tree");
    }
    return *trees;
  }

  // Writes the files into a folder of the scratch folder; the folder's path.
  std::filesystem::path Files(const std::string& folder,
                              const std::map<std::string, std::string>& files) {
    vbide::testing::WriteFiles(mFolder / folder, files);
    return mFolder / folder;
  }

  std::shared_ptr<vbide::VBE> vbe;
  std::shared_ptr<vbide::VBProject> project;
  std::unique_ptr<CSQLTrees> trees;
  testkit::ScratchFolder mScratch{"brevanto-library"};
  const std::filesystem::path& mFolder = mScratch.Path();
  std::string mOldTmp;
};

}  // namespace brevanto::testing
