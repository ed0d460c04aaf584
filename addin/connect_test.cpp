#include "addin/connect.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/code/mglobals.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "explorer/watchers.h"
#include "library/template_library.h"
#include "platform/adodb/adodb.h"
#include "platform/adodb/sql_script.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/ide_services.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"
#include "platform/win/clipboard.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"
#include "testing/addin_world.h"
#include "testing/explorer_world.h"
#include "testing/vb_compiles.h"
#include "testing/vb_shapes.h"

namespace brevanto {
namespace {

constexpr const char* kSettingsKey = "Software\\Dorsvik\\Brevanto\\Settings";

using testing::DataSource;

// A registry value as it is stored: its type and its text or number.
struct Stored {
  reg::DWORD type = 0;
  std::string text;
  reg::DWORD number = 0;
};

Stored ReadValue(const std::string& keyPath, const std::string& name) {
  Stored stored;
  reg::HKEY key = 0;
  if (reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, keyPath, 0, reg::KEY_READ, &key) !=
      reg::ERROR_SUCCESS) {
    return stored;
  }
  if (reg::QueryString(key, name, &stored.text, &stored.type) != reg::ERROR_SUCCESS) {
    reg::QueryDword(key, name, &stored.number, &stored.type);
  }
  reg::RegCloseKey(key);
  return stored;
}

// Every message box, as its prompt.
class Boxes : public forms::TranscriptObserver {
 public:
  Boxes() { forms::User::Get().AddObserver(this); }
  ~Boxes() override { forms::User::Get().RemoveObserver(this); }
  void OnTranscript(const forms::TranscriptEntry& entry) override {
    if (entry.kind == forms::TranscriptEntry::Kind::MessageBox) prompts.push_back(entry.text);
    if (entry.kind == forms::TranscriptEntry::Kind::FormShown) shown.push_back(entry.form);
  }
  std::vector<std::string> prompts;
  std::vector<std::string> shown;
};

// The add-in in an IDE of its own: a scratch registry, the shipped databases built in a scratch
// add-in folder, the manual clock and a user with no script.
class ConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::UseHiveFile((mFolder / "registry.reg").string());
    win::ResetWindowSystem();
    // The resources the add-in registers when it is loaded.
    win::RegisterResourceFolder(std::string(BREVANTO_SOURCE_DIR) + "/resources");
    RegisterTemplateResource();
    win::Clock::UseManualClock();
    forms::User::Get().Reset();
    vb::Err().Clear();
    std::filesystem::create_directories(mFolder / "app" / "Data");
    ado::BuildDatabase(Path("app/Data/Marlith.MDB"),
                       {DataSource("Library.sql"), DataSource("Marlith.sql")});
    ado::BuildDatabase(Path("app/Data/Personal.MDB"), {DataSource("Personal.sql")});
    mSavedAppPath = sys::AppPath();
    sys::SetAppPath(Path("app"));
    vbide::SetInProcessFactory(kExplorerProgId, [] { return new udProjectExplorer(); });
    mVbe = vbide::VBE::Create();
    vbide::AttachIdeServices(*mVbe);
    mAddIn = std::make_shared<vbide::AddIn>(*mVbe->Addins(), std::string(kConnectProgId));
  }

  void TearDown() override {
    if (mConnect) Disconnect();
    gErrorHandler.reset();
    mAddIn.reset();
    if (mVbe->Windows()) mVbe->Windows()->CloseAll();
    mVbe.reset();
    vbide::SetInProcessFactory(kExplorerProgId, {});
    sys::SetAppPath(mSavedAppPath);
    forms::User::Get().Reset();
    win::ResetWindowSystem();
  }

  std::string Path(const std::string& relative) const { return (mFolder / relative).string(); }

  Connect& Connected() {
    mConnect = std::make_unique<Connect>();
    vbide::CustomArgs custom;
    mConnect->OnConnection(*mVbe, vbide::ext_cm_AfterStartup, *mAddIn, custom);
    return *mConnect;
  }

  void Disconnect() {
    vbide::CustomArgs custom;
    mConnect->OnDisconnection(vbide::ext_dm_UserClosed, custom);
    mVbe->Windows()->CloseWindowsOf(*mAddIn);
    mConnect.reset();
  }

  std::shared_ptr<vbide::CommandBarControl> ControlAt(const std::string& path) {
    return mVbe->CommandBars()->FindControl(path);
  }

  // Opens a module of the given code into a new project, shows its pane with the caret there.
  std::shared_ptr<vbide::CodePane> ModuleWithCaret(const std::string& code, int32_t line,
                                                   int32_t column) {
    std::ofstream(Path("Module1.bas"), std::ios::binary) << "Attribute VB_Name = \"Module1\"\r\n"
                                                         << code;
    mVbe->Open(Path("Module1.bas"));
    auto project = mVbe->ActiveVBProject();
    auto pane = project->VBComponents().Item("Module1")->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(line, column, line, column);
    return pane;
  }

  testing::ScratchFolder mScratch{"brevanto-addin"};
  const std::filesystem::path& mFolder = mScratch.Path();
  std::string mSavedAppPath;
  std::shared_ptr<vbide::VBE> mVbe;
  std::shared_ptr<vbide::AddIn> mAddIn;
  std::unique_ptr<Connect> mConnect;
};

TEST_F(ConnectTest, ConnectionOpensTheDatabasesAndMakesTheExplorerUnderOneIdentifier) {
  Connect& connect = Connected();
  EXPECT_FALSE(connect.WindowsFormBrevantmar());
  ASSERT_TRUE(gConnectionMDBs);
  EXPECT_EQ(gConnectionMDBs->Count(), 2);
  EXPECT_EQ(gConnectionMDBs->item(kPersonalConnectName)->FileName(),
            Path("app") + "\\Data\\Personal.MDB");
  Stored main = ReadValue("Software\\Dorsvik\\Brevanto\\Connect MDB", "Brevantix");
  EXPECT_EQ(main.type, reg::REG_SZ);
  EXPECT_EQ(main.text, Path("app") + "\\Data\\Marlith.MDB");

  Stored guid = ReadValue(kSettingsKey, "ProjectExplorerGUID");
  EXPECT_EQ(guid.type, reg::REG_SZ);
  EXPECT_EQ(guid.text.size(), 38u);
  ASSERT_TRUE(connect.ExplorerWindow());
  EXPECT_EQ(connect.ExplorerWindow()->Guid(), guid.text);
  EXPECT_EQ(connect.ExplorerWindow()->Caption(), "Brevanto Project Explorer");
  EXPECT_FALSE(connect.ExplorerWindow()->Visible());
  ASSERT_NE(connect.ExplorerDoc(), nullptr);
  ASSERT_TRUE(gEventCode);

  Disconnect();
  EXPECT_FALSE(gConnectionMDBs);
  EXPECT_FALSE(gConnectReestr);
  EXPECT_FALSE(gEventCode);
  EXPECT_FALSE(gAppSettings);
  EXPECT_TRUE(gErrorHandler) << "the error service stays until the add-in is unloaded";
  EXPECT_EQ(mVbe->CommandBars()->Find("Brevanto"), nullptr);
  Stored visible = ReadValue(kSettingsKey, "ToolBarVisible");
  EXPECT_EQ(visible.type, reg::REG_DWORD);
  EXPECT_EQ(visible.number, 1u);
  EXPECT_EQ(ReadValue(kSettingsKey, "ProjectExplorerWindow").type, 0u)
      << "the person did nothing with the explorer";

  // The next connection finds the identifier and makes no new one.
  EXPECT_EQ(Connected().ExplorerGUID(), guid.text);
  EXPECT_EQ(ReadValue(kSettingsKey, "ProjectExplorerGUID").text, guid.text);
}

TEST_F(ConnectTest, AStoredZeroIdentifierIsReplaced) {
  CAppSettings settings;
  settings.Init("Dorsvik", "Brevanto");
  settings.SaveSetting("Settings", "ProjectExplorerGUID", "0");
  Connect& connect = Connected();
  EXPECT_EQ(connect.ExplorerGUID().size(), 38u);
  EXPECT_EQ(ReadValue(kSettingsKey, "ProjectExplorerGUID").text, connect.ExplorerGUID());
}

TEST_F(ConnectTest, ADatabaseThatDoesNotOpenLeavesThePoolAndTheList) {
  CAppSettings settings;
  settings.Init("Dorsvik", "Brevanto");
  settings.SaveSetting("Connect MDB", "UserConnect1", Path("gone.MDB"));
  settings.SaveSetting("Connect MDB", "UserConnect2", Path("gone.MDB"));
  Boxes boxes;
  forms::User::Get().Answer("OK").Answer("OK");
  Connected();
  // The list was read before the first entry failed, so the second is tried and fails too.
  EXPECT_EQ(boxes.prompts.size(), 2u);
  EXPECT_EQ(gConnectionMDBs->Count(), 2);
  EXPECT_NO_THROW(gConnectionMDBs->item(kMainConnectName));
  vb::Variant list = gConnectReestr->GetAllConnect();
  ASSERT_TRUE(list.IsArray());
  EXPECT_EQ(list.GetArray().UBound(1), 1) << "only the two fixed entries are left";
}

TEST_F(ConnectTest, ToolbarAndMenusInTheirOrderWithActionsGroupsAndFaces) {
  win::Clipboard::SetText("the user's text");
  Connected();
  auto bar = mVbe->CommandBars()->Find("Brevanto");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Position(), vbide::msoBarTop);

  auto describe = [](const vbide::CommandBarControls& controls) {
    std::vector<std::string> lines;
    for (const auto& c : controls) {
      std::string line = (c->BeginGroup() ? "| " : "") + c->Caption();
      if (!c->OnAction().empty()) line += " -> " + c->OnAction();
      lines.push_back(line);
    }
    return lines;
  };
  EXPECT_EQ(describe(bar->Controls()),
            (std::vector<std::string>{
                "Project Explorer", "| Snippet Manager", "Insert Snippet", "Store to Snippets",
                "| Procedure Builder", "Property Builder", "Collection Builder", "Enum Builder",
                "| Code Formatter", "Insert Error Handler Code", "Remove Error Handler Code",
                "| Brevanto", "| Modifiers", "| Help"}));
  EXPECT_EQ(describe(bar->Controls().Item("Brevanto")->Controls()),
            (std::vector<std::string>{
                "Project Explorer -> ProjectExplorer", "| Snippet Manager -> FragmentBuilder",
                "Insert Snippet -> GetFromMarlith", "Store to Snippets -> StoreToMarlith",
                "| Procedure Builder -> ProcedureBuilder", "Property Builder -> PropertyBuilder",
                "Collection Builder -> CollectionBuilder", "Enum Builder -> EnumBuilder",
                "| Setttings -> Setttings", "Code Formatter -> Code Formatter",
                "Insert Error Handler Code -> Insert Error Handler Code",
                "Remove Error Handler Code -> Remove Error Handler Code", "| IF", "Select / With",
                "For / Do", "On Error"}));
  EXPECT_EQ(describe(ControlAt("Brevanto/Brevanto/For / Do")->Controls()),
            (std::vector<std::string>{"For ... Next", "For Each {E} In ... Next",
                                      "| Do ... Loop Until", "Do ... Loop While",
                                      "Do While ... Loop", "Do Until ... Loop", "Do ... Loop"}));
  EXPECT_EQ(
      describe(ControlAt("Brevanto/Brevanto/On Error")->Controls()),
      (std::vector<std::string>{"On Error Goto ...", "On Error GoTo 0", "On Error Resume Next"}));
  EXPECT_EQ(describe(bar->Controls().Item("Modifiers")->Controls()),
            (std::vector<std::string>{"Standard -> Standard", "Numbered -> Numbered",
                                      "Raise to caller -> Raise to caller",
                                      "Trace and go on -> Trace and go on", "| Skip -> Skip",
                                      "| Edit Error Handler Scheme -> Edit Error Handler Scheme"}));
  EXPECT_EQ(describe(bar->Controls().Item("Help")->Controls()),
            (std::vector<std::string>{"Help -> Help", "About -> About"}));

  EXPECT_EQ(ControlAt("Brevanto/Project Explorer")->Face().resourceId, 105);
  EXPECT_EQ(ControlAt("Brevanto/Brevanto/Remove Error Handler Code")->Face().resourceId, 110);
  EXPECT_EQ(ControlAt("Brevanto/Enum Builder")->FaceId(), 3253);
  EXPECT_EQ(ControlAt("Brevanto/Brevanto/Setttings")->FaceId(), 1714);
  EXPECT_EQ(ControlAt("Brevanto/Modifiers/Edit Error Handler Scheme")->FaceId(), 3049);
  EXPECT_EQ(ControlAt("Brevanto/Help/About")->FaceId(), 201);
  EXPECT_EQ(win::Clipboard::GetText(), "the user's text");
}

TEST_F(ConnectTest, ModifiersListAtMost21SchemesAndBindsThem) {
  {
    auto connection = std::make_shared<ado::Connection>();
    connection->Properties("Data Source").Value = Path("app/Data/Personal.MDB");
    connection->Open();
    for (int i = 5; i <= 25; ++i) {
      ado::RunSqlScript(*connection, "INSERT INTO ErrorHandlerScheme (NameError) VALUES ('Scheme " +
                                         std::to_string(i) + "');");
    }
  }
  Connect& connect = Connected();
  EXPECT_EQ(connect.SchemeItemFirst(), 0);
  EXPECT_EQ(connect.SchemeItemLast(), 24);
  auto modifiers = ControlAt("Brevanto/Modifiers");
  EXPECT_EQ(modifiers->Controls().Count(), 23);
  EXPECT_EQ(modifiers->Controls().Item(21)->Caption(), "Scheme 21");
  for (int i = 0; i < kSchemeItems; ++i) EXPECT_NE(connect.Sink(SchemeCmd(i)), nullptr) << i;
  EXPECT_NE(connect.Sink(Cmd::MenuDimamHandlerSkip), nullptr);
}

TEST_F(ConnectTest, WithoutSchemesModifiersHoldsSkipAndTheEditor) {
  {
    auto connection = std::make_shared<ado::Connection>();
    connection->Properties("Data Source").Value = Path("app/Data/Personal.MDB");
    connection->Open();
    ado::RunSqlScript(*connection, "DELETE FROM ErrorHandlerScheme;");
  }
  Connect& connect = Connected();
  EXPECT_EQ(connect.SchemeItemLast(), -1);
  EXPECT_EQ(ControlAt("Brevanto/Modifiers")->Controls().Count(), 2);
  for (int i = 0; i < kSchemeItems; ++i) EXPECT_EQ(connect.Sink(SchemeCmd(i)), nullptr) << i;
  EXPECT_NE(connect.Sink(Cmd::MenuHandlerEditErrorHandkerScheme), nullptr);
}

TEST_F(ConnectTest, PlacementIsSavedAtDisconnectionAndRestoredAtTheNextConnection) {
  Connected();
  auto bar = mVbe->CommandBars()->Find("Brevanto");
  bar->SetPosition(vbide::msoBarLeft);
  bar->SetRowIndex(2);
  bar->SetLeft(0);
  bar->SetTop(300);
  bar->SetVisible(false);
  Disconnect();
  EXPECT_EQ(ReadValue(kSettingsKey, "ToolBarVisible").number, 0u);
  EXPECT_EQ(ReadValue(kSettingsKey, "ToolBarPosition").type, reg::REG_DWORD);

  Connected();
  bar = mVbe->CommandBars()->Find("Brevanto");
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(bar->Position(), vbide::msoBarLeft);
  EXPECT_EQ(bar->RowIndex(), 2);
  EXPECT_EQ(bar->Top(), 300);
}

TEST_F(ConnectTest, TheFlagDisablesExactlyItsThirtyEightControls) {
  Connect& connect = Connected();
  const std::set<Cmd> governed(kEnableDisableCmds.begin(), kEnableDisableCmds.end());
  EXPECT_EQ(governed.size(), 38u);
  connect.WindowsFormBrevantmar(true);
  connect.WindowsFormBrevantmar(true);
  for (int i = 0; i < kCmdCount; ++i) {
    auto cmd = static_cast<Cmd>(i);
    if (!connect.Control(cmd)) continue;  // scheme items beyond the list
    EXPECT_EQ(connect.Control(cmd)->Enabled(), !governed.contains(cmd)) << CmdName(cmd);
  }
  connect.WindowsFormBrevantmar(false);
  for (int i = 0; i < kCmdCount; ++i) {
    auto cmd = static_cast<Cmd>(i);
    if (connect.Control(cmd)) {
      EXPECT_TRUE(connect.Control(cmd)->Enabled()) << CmdName(cmd);
    }
  }
}

TEST_F(ConnectTest, OneToolWindowAtATime) {
  Connect& connect = Connected();
  Boxes boxes;

  // A modal window: the flag holds while it is open and is cleared by its unload.
  forms::User::Get().ForForm("frmProcedureBuilder").Press("btmOK");
  ControlAt("Brevanto/Procedure Builder")->Execute();
  EXPECT_FALSE(connect.WindowsFormBrevantmar());
  EXPECT_TRUE(ControlAt("Brevanto/Procedure Builder")->Enabled());

  // The modeless library window keeps the flag: the other windows stay shut, the explorer and
  // the about box still open.
  forms::User::Get().ForForm("frmFragmentBuilder").Press("btmExit");
  ControlAt("Brevanto/Snippet Manager")->Execute();
  EXPECT_TRUE(connect.WindowsFormBrevantmar());
  ASSERT_NE(connect.FragmentBuilderWindow(), nullptr);
  EXPECT_TRUE(connect.FragmentBuilderWindow()->Visible());
  connect.ShowFormatText();
  connect.ShowProcedureBuilder();
  EXPECT_EQ(connect.FormatTextWindow(), nullptr);
  forms::User::Get().ForForm("frmAbout").Close();
  ControlAt("Brevanto/Help/About")->Execute();
  ControlAt("Brevanto/Project Explorer")->Execute();
  EXPECT_TRUE(connect.ExplorerWindow()->Visible());
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{"frmProcedureBuilder", "frmFragmentBuilder",
                                                   "frmAbout", "udProjectExplorer"}));

  forms::User::Get().PlayModeless();
  EXPECT_FALSE(connect.WindowsFormBrevantmar());
  EXPECT_EQ(connect.FragmentBuilderWindow(), nullptr);
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(ConnectTest, AWindowThatFailsToShowIsReportedAndClearsTheFlag) {
  Connect& connect = Connected();
  // Closed from its frame, the window stays held; shown modeless meanwhile, it cannot be shown
  // modal by the next command.
  forms::User::Get().ForForm("frmFormatText").Close();
  connect.ShowFormatText();
  ASSERT_NE(connect.FormatTextWindow(), nullptr);
  EXPECT_FALSE(connect.WindowsFormBrevantmar());
  connect.FormatTextWindow()->Show(forms::vbModeless);

  Boxes boxes;
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");
  connect.ShowFormatText();
  EXPECT_EQ(boxes.shown.front(), "frmErrorMessage");
  EXPECT_FALSE(connect.WindowsFormBrevantmar());
  EXPECT_TRUE(ControlAt("Brevanto/Code Formatter")->Enabled());
  EXPECT_EQ(connect.FormatTextWindow(), nullptr);
}

TEST_F(ConnectTest, SettingsOpenOnTheirPageWithoutTheFlag) {
  Connect& connect = Connected();
  forms::User::Get().ForForm("frmSettings").Press("btmExit");
  connect.ShowSettings("Control Type");
  forms::User::Get().ForForm("frmSettings").Press("btmExit");
  ControlAt("Brevanto/Brevanto/Setttings")->Execute();
  EXPECT_FALSE(connect.WindowsFormBrevantmar());
  EXPECT_EQ(forms::User::Get().PendingScripts("frmSettings"), 0u);
}

struct TemplateCase {
  const char* name;
  const char* item;
  int32_t line, column;
  std::vector<std::string> expected;  // the module's lines afterwards
  int32_t selLine, selStart, selEnd;  // 0: the caret stays where it was
};

const char* kModule =
    "Option Explicit\r\n"
    "\r\n"
    "' Adds up.\r\n"
    "Public Function Sum(ByVal a As Long, _\r\n"
    "                    ByVal b As Long) As Long\r\n"
    "    Sum = a + b\r\n"
    "End Function\r\n";

class TemplateTest : public ConnectTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateTest, InsertsAtTheCaretAndSelectsThePlaceholder) {
  const TemplateCase& c = GetParam();
  Connected();
  auto pane = ModuleWithCaret(kModule, c.line, c.column);
  ControlAt(std::string("Brevanto/Brevanto/") + c.item)->Execute();
  auto module = pane->CodeModule();
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= module->CountOfLines(); ++i) lines.push_back(module->Lines(i, 1));
  EXPECT_EQ(lines, c.expected);
  int32_t sl, sc, el, ec;
  pane->GetSelection(sl, sc, el, ec);
  if (c.selLine == 0) {
    EXPECT_EQ(sl, c.line);
    EXPECT_EQ(sc, c.column);
  } else {
    EXPECT_EQ(sl, c.selLine);
    EXPECT_EQ(el, c.selLine);
    EXPECT_EQ(sc, c.selStart);
    EXPECT_EQ(ec, c.selEnd);
  }
}

const std::vector<std::string> kUnchanged = {"Option Explicit",
                                             "",
                                             "' Adds up.",
                                             "Public Function Sum(ByVal a As Long, _",
                                             "                    ByVal b As Long) As Long",
                                             "    Sum = a + b",
                                             "End Function"};

std::vector<std::string> With(int at, std::vector<std::string> block) {
  auto lines = kUnchanged;
  lines.insert(lines.begin() + at - 1, block.begin(), block.end());
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateTest,
    ::testing::Values(
        TemplateCase{"IfInBody", "IF/If ... Then", 6, 5, With(6, {"     If Condition Then"}), 6, 9,
                     18},
        TemplateCase{"IfAtColumnOne", "IF/If ... Then", 6, 1, With(6, {" If Condition Then"}), 6, 5,
                     14},
        TemplateCase{"AboveEndFunction", "Select / With/With ... End With", 7, 1,
                     With(7, {" With object", " ", " End With"}), 7, 7, 13},
        TemplateCase{"ContinuationLineGoesBelowTheDeclaration", "IF/If ... Then", 5, 3,
                     With(6, {"   If Condition Then"}), 6, 7, 16},
        TemplateCase{"DoLoopUntilSelectsOnTheFourthLine", "For / Do/Do ... Loop Until", 6, 5,
                     With(6, {"     Do", "     ", "     ", "     Loop Until Condition"}), 9, 17,
                     26},
        TemplateCase{"ResumeNextLeavesABareCaret", "On Error/On Error Resume Next", 6, 5,
                     With(6, {"     On Error Resume Next"}), 6, 6, 6},
        TemplateCase{"DeclarationsTakeNothing", "IF/If ... Then", 1, 1, kUnchanged, 0, 0, 0},
        TemplateCase{"DeclarationLineTakesNothing", "IF/If ... Then", 4, 8, kUnchanged, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The sixteen templates in the order of CodeTemplates(), as their menus name them.
const char* const kTemplateItems[] = {
    "IF/If ... Then",
    "IF/If ... Then Else ... End If",
    "IF/If ... Then ElseIF ... Then ... End If",
    "IF/If ... Then ElseIF ... Then ... Else ... End If",
    "Select / With/Select Case ... End Select",
    "Select / With/With ... End With",
    "For / Do/For ... Next",
    "For / Do/For Each {E} In ... Next",
    "For / Do/Do ... Loop Until",
    "For / Do/Do ... Loop While",
    "For / Do/Do While ... Loop",
    "For / Do/Do Until ... Loop",
    "For / Do/Do ... Loop",
    "On Error/On Error GoTo 0",
    "On Error/On Error Resume Next",
    "On Error/On Error Goto ...",
};

std::vector<std::string> LinesOf(const vbide::CodeModule& module) {
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= module.CountOfLines(); ++i) lines.push_back(module.Lines(i, 1));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What VB6 would refuse in the module's shape once the person has finished what the template
// left to be typed: "If ... Then" is a one-line If whose statement comes after its Then.
std::vector<std::string> ProblemsOnceTyped(std::vector<std::string> lines, int32_t at,
                                           const CodeTemplate& t) {
  if (at > 0 && t.lines.size() == 1 && t.lines[0].ends_with(" Then"))
    lines[static_cast<size_t>(at - 1)] += " x = 0";
  return testkit::CompileProblems(Joined(lines));
}

// Clicks the template with the caret where it is and checks what came of it: the block verbatim
// at `at` with its placeholder selected, or, at 0, the module unchanged and the caret where it
// was; in both cases a module VB6 compiles.
void ExpectTemplateAt(vbide::CommandBars& bars, vbide::CodePane& pane, size_t which, int32_t at) {
  const CodeTemplate& t = CodeTemplates()[which];
  auto module = pane.CodeModule();
  const std::vector<std::string> before = LinesOf(*module);
  int32_t line, column, endLine, endColumn;
  pane.GetSelection(line, column, endLine, endColumn);
  bars.FindControl(std::string("Brevanto/Brevanto/") + kTemplateItems[which])->Execute();
  std::vector<std::string> expected = before;
  const std::string blanks(static_cast<size_t>(column), ' ');
  if (at > 0)
    for (size_t i = 0; i < t.lines.size(); ++i)
      expected.insert(expected.begin() + at - 1 + static_cast<ptrdiff_t>(i), blanks + t.lines[i]);
  const std::vector<std::string> after = LinesOf(*module);
  EXPECT_EQ(after, expected);
  EXPECT_EQ(ProblemsOnceTyped(after, at, t), std::vector<std::string>{}) << Joined(after);
  int32_t sl, sc, el, ec;
  pane.GetSelection(sl, sc, el, ec);
  if (at == 0) {
    EXPECT_EQ(std::vector<int32_t>({sl, sc, el, ec}),
              std::vector<int32_t>({line, column, line, column}));
  } else {
    const int32_t selected = at + t.startLine, from = column + t.startColumn;
    EXPECT_EQ(std::vector<int32_t>({sl, sc, el, ec}),
              std::vector<int32_t>({selected, from, selected, from + t.endColumn}));
  }
}

// Each template, with the caret at column 5 of each line given, goes in at the line given beside
// it, in a module VB6 compiles.
void ExpectEveryTemplateAt(vbide::CommandBars& bars, vbide::CodePane& pane,
                           const std::vector<std::pair<int32_t, int32_t>>& carets) {
  auto module = pane.CodeModule();
  const std::vector<std::string> original = LinesOf(*module);
  ASSERT_EQ(testkit::CompileProblems(Joined(original)), std::vector<std::string>{});
  for (const auto& [line, at] : carets) {
    for (size_t which = 0; which < CodeTemplates().size(); ++which) {
      SCOPED_TRACE(std::string(kTemplateItems[which]) + " at line " + std::to_string(line));
      module->DeleteLines(1, module->CountOfLines());
      module->InsertLines(1, Joined(original));
      pane.SetSelection(line, 5, line, 5);
      ExpectTemplateAt(bars, pane, which, at);
    }
  }
}

// A caret of every kind a person leaves in a module.
const char* kCarets =
    "Option Explicit\r\n"
    "\r\n"
    "Function F() As Long\r\n"
    "    F = 1\r\n"
    "End Function\r\n"
    "\r\n"
    "Sub S(ByVal n As Long)\r\n"
    "    x = 1 + _\r\n"
    "        2\r\n"
    "    Select Case n\r\n"
    "    ' the cases\r\n"
    "    Case 1, _\r\n"
    "         5\r\n"
    "        x = 3\r\n"
    "    Case 2\r\n"
    "        If n > 1 Then x = 4\r\n"
    "\r\n"
    "    End Select\r\n"
    "    With t\r\n"
    "        .Value = n\r\n"
    "    End With\r\n"
    "End Sub\r\n"
    "\r\n";

struct CaretCase {
  const char* name;
  int32_t line, column;
  int32_t at;  // where every template goes in; 0: nowhere
};

class TemplateCaretTest : public ConnectTest, public ::testing::WithParamInterface<CaretCase> {};

// Each template at each kind of caret lands where the module still compiles, or nowhere.
TEST_P(TemplateCaretTest, EveryTemplateLandsWhereTheModuleCompilesOrNowhere) {
  const CaretCase& c = GetParam();
  Connected();
  auto pane = ModuleWithCaret(kCarets, c.line, c.column);
  auto module = pane->CodeModule();
  const std::vector<std::string> original = LinesOf(*module);
  ASSERT_EQ(original.size(), 23u);
  ASSERT_EQ(testkit::CompileProblems(Joined(original)), std::vector<std::string>{});
  ASSERT_EQ(std::size(kTemplateItems), CodeTemplates().size());
  for (size_t which = 0; which < CodeTemplates().size(); ++which) {
    SCOPED_TRACE(kTemplateItems[which]);
    module->DeleteLines(1, module->CountOfLines());
    module->InsertLines(1, Joined(original));
    pane->SetSelection(c.line, c.column, c.line, c.column);
    ExpectTemplateAt(*mVbe->CommandBars(), *pane, which, c.at);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Carets, TemplateCaretTest,
    ::testing::Values(CaretCase{"DeclarationsSection", 1, 1, 0},
                      CaretCase{"BlankLineBetweenProcedures", 6, 1, 0},
                      CaretCase{"DeclarationLine", 7, 5, 0}, CaretCase{"FirstBodyLine", 8, 5, 8},
                      CaretCase{"ContinuationOfAStatementGoesAboveIt", 9, 9, 8},
                      CaretCase{"SelectCaseLine", 10, 5, 10},
                      CaretCase{"CommentBeforeTheFirstCaseGoesIntoItsBranch", 11, 5, 14},
                      CaretCase{"FirstCaseGoesIntoItsBranch", 12, 5, 14},
                      CaretCase{"ContinuationOfTheFirstCase", 13, 9, 14},
                      CaretCase{"MidLine", 14, 11, 14}, CaretCase{"LaterCase", 15, 5, 15},
                      CaretCase{"OneLineIf", 16, 9, 16}, CaretCase{"BlankLine", 17, 1, 17},
                      CaretCase{"InsideWith", 20, 9, 20}, CaretCase{"EndSubLine", 22, 1, 22},
                      CaretCase{"AfterTheLastEndSub", 23, 1, 0},
                      CaretCase{"BelowTheLastLineBreak", 24, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first Case of a Select Case standing under #If, a Case in each branch: the statement
// before a Case of the #Else branch is the Select Case, not the end of the #If branch, and a
// directive is no statement.
TEST_F(ConnectTest, ATemplateOnAFirstCaseUnderIfGoesIntoItsBranch) {
  Connected();
  const std::string code =
      "Sub S(ByVal n As Long)\r\n"
      "    Select Case n\r\n"
      "#If DEBUG_ON Then\r\n"
      "    Case 1\r\n"
      "        x = 1\r\n"
      "#Else\r\n"
      "    Case 2\r\n"
      "        x = 2\r\n"
      "#End If\r\n"
      "    End Select\r\n"
      "End Sub\r\n";
  // The caret's line and where every template goes in.
  ExpectEveryTemplateAt(*mVbe->CommandBars(), *ModuleWithCaret(code, 1, 1),
                        {{3, 5}, {4, 5}, {6, 6}, {7, 8}, {9, 9}});
}

// A Select Case written for each platform under #If and #Else, and one with no Case at all: a
// template between a Select Case and no Case that follows it goes above that Select Case.
TEST_F(ConnectTest, ATemplateBeforeNoCaseGoesAboveItsSelectCase) {
  Connected();
  const std::string code =
      "Sub S(ByVal n As Long)\r\n"
      "#If DEBUG_ON Then\r\n"
      "    Select Case n\r\n"
      "#Else\r\n"
      "    Select Case n + 1\r\n"
      "#End If\r\n"
      "    Case Else\r\n"
      "        x = 1\r\n"
      "    End Select\r\n"
      "    Select Case n\r\n"
      "    End Select\r\n"
      "End Sub\r\n";
  // The caret's line and where every template goes in.
  ExpectEveryTemplateAt(*mVbe->CommandBars(), *ModuleWithCaret(code, 1, 1),
                        {{4, 3}, {5, 5}, {6, 8}, {7, 8}, {11, 10}});
}

// A first Case under an #If without #Else is not first where the #If's branch is not compiled: the
// Case after the #End If is, and a template at it goes below it.
TEST_F(ConnectTest, ATemplateAtTheCaseAfterAnIfWithoutElseGoesBelowIt) {
  Connected();
  const std::string code =
      "Sub S(ByVal n As Long)\r\n"
      "    Select Case n\r\n"
      "#If DEBUG_ON Then\r\n"
      "    Case 1\r\n"
      "        x = 1\r\n"
      "#End If\r\n"
      "    Case Else\r\n"
      "        x = 2\r\n"
      "    End Select\r\n"
      "End Sub\r\n";
  // The caret's line and where every template goes in.
  ExpectEveryTemplateAt(*mVbe->CommandBars(), *ModuleWithCaret(code, 1, 1), {{6, 6}, {7, 8}});
}

// In modules of every real shape, a template at any caret leaves a module VB6 compiles, with the
// block whole in it, or leaves the module as it was.
TEST_F(ConnectTest, TemplatesAtAnyCaretInRealShapesLeaveAModuleThatCompiles) {
  Connected();
  auto pane = ModuleWithCaret("", 1, 1);
  auto module = pane->CodeModule();
  auto& bars = *mVbe->CommandBars();
  const auto result = rc::check([&] {
    const testing::GeneratedModule generated = testing::ModuleEndingInCopies();
    const std::string code = generated.Code();
    RC_PRE(testkit::CompileProblems(code).empty());
    if (module->CountOfLines() > 0) module->DeleteLines(1, module->CountOfLines());
    if (!code.empty()) module->InsertLines(1, code);
    const std::vector<std::string> before = LinesOf(*module);
    // The last line, and the line after the module's last line break, which takes a caret
    // too, drawn often.
    const int32_t count = module->CountOfLines();
    const auto line = *rc::gen::inRange(0, 4) == 0 ? count + *rc::gen::inRange(0, 2)
                                                   : *rc::gen::inRange<int32_t>(1, count + 2);
    RC_PRE(line >= 1);
    const auto column = *rc::gen::inRange<int32_t>(1, 13);
    const auto which = *rc::gen::inRange<size_t>(0, CodeTemplates().size());
    const CodeTemplate& t = CodeTemplates()[which];
    pane->SetSelection(line, column, line, column);
    bars.FindControl(std::string("Brevanto/Brevanto/") + kTemplateItems[which])->Execute();
    const std::vector<std::string> after = LinesOf(*module);
    RC_CLASSIFY(after == before, "nothing put in");
    if (after == before) return;
    RC_LOG() << "caret at line " << line << ", column " << column << ", " << kTemplateItems[which]
             << ":\n"
             << Joined(after);
    RC_ASSERT(after.size() == before.size() + t.lines.size());
    // The block stands whole where the lines first differ.
    size_t at = 0;
    while (at < before.size() && before[at] == after[at]) ++at;
    const std::string blanks(static_cast<size_t>(column), ' ');
    for (size_t i = 0; i < t.lines.size(); ++i) RC_ASSERT(after[at + i] == blanks + t.lines[i]);
    RC_ASSERT(std::equal(before.begin() + static_cast<ptrdiff_t>(at), before.end(),
                         after.begin() + static_cast<ptrdiff_t>(at + t.lines.size())));
    RC_ASSERT(ProblemsOnceTyped(after, static_cast<int32_t>(at + 1), t) ==
              std::vector<std::string>{});
  });
  EXPECT_TRUE(result);
}

// Records the keys that reach a window.
struct KeyRecorder {
  explicit KeyRecorder(win::HWND hwnd) : mHwnd(hwnd) {
    mProc = win::MakeWndProc([this](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
      if (msg == win::WM_KEYUP) keys.push_back(static_cast<win::UINT>(w));
      return win::CallWindowProc(mPrevious, h, msg, w, l);
    });
    mPrevious = win::SetWindowLong(hwnd, win::GWL_WNDPROC, mProc);
  }
  ~KeyRecorder() {
    win::SetWindowLong(mHwnd, win::GWL_WNDPROC, mPrevious);
    win::FreeWndProc(mProc);
  }
  std::vector<win::UINT> keys;

 private:
  win::HWND mHwnd;
  win::WNDPROC mProc = 0;
  win::WNDPROC mPrevious = 0;
};

TEST_F(ConnectTest, RefreshNudgesTheFocusedCodeWindowAfter50Ms) {
  Connect& connect = Connected();
  auto pane = ModuleWithCaret(kModule, 6, 5);
  KeyRecorder recorder(pane->Window().HWnd());

  connect.RefreshTreeExplorer(true);
  win::Clock::Advance(49);
  EXPECT_TRUE(recorder.keys.empty());
  win::Clock::Advance(1);
  EXPECT_EQ(recorder.keys, (std::vector<win::UINT>{win::VK_RIGHT, win::VK_LEFT}));
  int32_t sl, sc, el, ec;
  pane->GetSelection(sl, sc, el, ec);
  EXPECT_EQ(sc, 5);

  // The value in force when the timer fires counts.
  recorder.keys.clear();
  connect.RefreshTreeExplorer(true);
  connect.RefreshTreeExplorer(false);
  win::Clock::Advance(100);
  EXPECT_TRUE(recorder.keys.empty());

  // A focused window that is no code window gets nothing.
  connect.RefreshTreeExplorer(true);
  win::SetFocus(mVbe->PropertiesHWnd());
  win::Clock::Advance(100);
  EXPECT_TRUE(recorder.keys.empty());

  // A timer armed by a broker that is released meanwhile dies with it.
  pane->Show();
  connect.RefreshTreeExplorer(true);
  EXPECT_EQ(gEventCode->PendingTimers(), 1u);
  gEventCode.reset();
  win::Clock::Advance(100);
  EXPECT_TRUE(recorder.keys.empty());
}

TEST_F(ConnectTest, ToolbarInsertSnippetAndEnumBuilderNudgeAfterTheirWindowThePopupDoesNot) {
  Connected();
  auto pane = ModuleWithCaret(kModule, 6, 5);
  KeyRecorder recorder(pane->Window().HWnd());
  const std::vector<win::UINT> nudge = {win::VK_RIGHT, win::VK_LEFT};

  // The Hide procedures of the snippet dialog and the enum builder ask for False and True; the
  // two toolbar buttons ask once more with True after their window has closed, and the focus
  // is back in the code window by then.
  struct Case {
    const char* path;
    const char* form;
    int nudges;
  };
  for (const Case& c : {Case{"Brevanto/Insert Snippet", "frmGetFromMarlith", 1},
                        Case{"Brevanto/Brevanto/Insert Snippet", "frmGetFromMarlith", 0},
                        Case{"Brevanto/Enum Builder", "frmEnumBuilder", 2},
                        Case{"Brevanto/Brevanto/Enum Builder", "frmEnumBuilder", 1}}) {
    recorder.keys.clear();
    forms::User::Get().ForForm(c.form).Press("btmCancel");
    ControlAt(c.path)->Execute();
    win::Clock::Advance(100);
    std::vector<win::UINT> expected;
    for (int i = 0; i < c.nudges; ++i) expected.insert(expected.end(), nudge.begin(), nudge.end());
    EXPECT_EQ(recorder.keys, expected) << c.path;
  }

  sys::ClearJournal();
  ControlAt("Brevanto/Help/Help")->Execute();
  auto journal = sys::Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].action, "help");
  EXPECT_EQ(journal[0].detail, "support.htm");
}

TEST_F(ConnectTest, TheExplorerShownAtDisconnectionIsShownAtTheNextConnection) {
  Connect& connect = Connected();
  connect.ShowProjectExplorer();
  EXPECT_TRUE(mGlobals::gProjectExplorerVisible());
  EXPECT_EQ(connect.ExplorerDoc()->EventCode(), gEventCode.get());
  Disconnect();
  Stored stored = ReadValue(kSettingsKey, "ProjectExplorerWindow");
  EXPECT_EQ(stored.type, reg::REG_SZ);
  EXPECT_EQ(stored.text, "1");

  Connect& again = Connected();
  EXPECT_TRUE(again.ExplorerWindow()->Visible());
  EXPECT_EQ(again.ExplorerDoc()->EventCode(), gEventCode.get());
  ModuleWithCaret(kModule, 1, 1);
  EXPECT_TRUE(again.ExplorerWindow()->Visible());
  again.HideProjectExplorer();
  EXPECT_FALSE(mGlobals::gProjectExplorerVisible());
  Disconnect();
  stored = ReadValue(kSettingsKey, "ProjectExplorerWindow");
  EXPECT_EQ(stored.type, reg::REG_SZ);
  EXPECT_EQ(stored.text, "0");
}

// Every later session of a person who left the explorer shown: the add-in shows it again at each
// project and component the IDE adds, and the explorer itself hears each of them too, so that
// what comes into the IDE shows without a Refresh.
TEST_F(ConnectTest, TheExplorerShownLastSessionFollowsEveryProjectAndComponentAdded) {
  Connected().ShowProjectExplorer();
  Disconnect();
  Connect& connect = Connected();
  ModuleWithCaret(kModule, 1, 1);
  ASSERT_TRUE(connect.ExplorerWindow()->Visible());
  udProjectExplorer& doc = *connect.ExplorerDoc();
  auto fullRead = [&] {
    udProjectExplorer fresh;
    fresh.VBInstance(mVbe.get());
    fresh.ProjectTree();
    fresh.LoadTree();
    return testing::AllRows(fresh);
  };
  std::filesystem::create_directories(mFolder / "other");
  std::ofstream(mFolder / "other" / "Other.vbp", std::ios::binary)
      << "Type=Exe\r\nModule=modOther; modOther.bas\r\nName=\"Other\"\r\n";
  std::ofstream(mFolder / "other" / "modOther.bas", std::ios::binary)
      << "Attribute VB_Name = \"modOther\"\r\nSub Other()\r\nEnd Sub\r\n";
  auto project = mVbe->ActiveVBProject();
  struct Add {
    const char* what;
    std::function<void()> add;
  };
  const Add adds[] = {
      {"a form", [&] { project->VBComponents().Add(vbide::vbext_ct_VBForm)->Activate(); }},
      {"an MDI form", [&] { project->VBComponents().Add(vbide::vbext_ct_VBMDIForm)->Activate(); }},
      {"a user control",
       [&] { project->VBComponents().Add(vbide::vbext_ct_UserControl)->Activate(); }},
      {"a property page",
       [&] { project->VBComponents().Add(vbide::vbext_ct_PropPage)->Activate(); }},
      {"a user document",
       [&] { project->VBComponents().Add(vbide::vbext_ct_DocObject)->Activate(); }},
      {"a project opened into the group", [&] { mVbe->Open(mFolder / "other" / "Other.vbp"); }},
  };
  for (const Add& a : adds) {
    a.add();
    win::Clock::Advance(1000);
    EXPECT_EQ(testing::AllRows(doc), fullRead()) << a.what;
  }
  doc.btnRefresh_Click();
  EXPECT_EQ(testing::AllRows(doc), fullRead()) << "after Refresh";
}

// Sessions of the IDE in a row on one registry, each connecting the add-in before the person
// opens the demo project or after, and the person showing the explorer, hiding it from its menu,
// closing its window or leaving it be: each session shows it as the person last left it, and a
// session in which the person did nothing to it leaves it so for the next.
TEST_F(ConnectTest, EachSessionShowsTheExplorerAsThePersonLastLeftIt) {
  std::filesystem::copy(std::filesystem::path(BREVANTO_SOURCE_DIR) / "samples" / "Demo",
                        mFolder / "Demo", std::filesystem::copy_options::recursive);
  const std::filesystem::path demo = mFolder / "Demo" / "Demo.vbp";
  enum Did { Nothing, ShowedIt, HidItFromItsMenu, ClosedItsWindow };
  struct Session {
    bool connectFirst;
    Did did;
  };
  // Every way of connecting after each way the last session left the explorer; the person hides
  // it only while it is shown.
  const Session sessions[] = {
      {false, Nothing}, {true, Nothing},           {true, ShowedIt},  {false, Nothing},
      {true, Nothing},  {false, HidItFromItsMenu}, {false, ShowedIt}, {true, ClosedItsWindow},
      {true, ShowedIt}, {false, ClosedItsWindow},  {false, Nothing},  {true, ShowedIt},
      {true, ShowedIt}, {true, HidItFromItsMenu},  {false, ShowedIt}, {false, ShowedIt},
      {true, Nothing},
  };
  bool shown = false;
  int number = 0;
  for (const Session& session : sessions) {
    SCOPED_TRACE(::testing::Message() << "session " << ++number);
    if (!session.connectFirst) mVbe->Open(demo);
    Connect& connect = Connected();
    if (session.connectFirst) mVbe->Open(demo);
    win::Clock::Advance(1000);
    ASSERT_TRUE(connect.ExplorerWindow());
    EXPECT_EQ(connect.ExplorerWindow()->Visible(), shown);
    EXPECT_EQ(mGlobals::gProjectExplorerVisible(), shown);
    if (shown) {
      udProjectExplorer fresh;
      fresh.VBInstance(mVbe.get());
      fresh.ProjectTree();
      fresh.LoadTree();
      EXPECT_EQ(testing::AllRows(*connect.ExplorerDoc()), testing::AllRows(fresh));
    }
    switch (session.did) {
      case ShowedIt:
        ControlAt("Brevanto/Project Explorer")->Execute();
        shown = true;
        break;
      case HidItFromItsMenu:
        connect.ExplorerDoc()->mnuHideVB6.UserPress();
        shown = false;
        break;
      case ClosedItsWindow:
        connect.ExplorerWindow()->SetVisible(false);
        shown = false;
        break;
      case Nothing:
        break;
    }
    EXPECT_EQ(connect.ExplorerWindow()->Visible(), shown);
    Disconnect();
    while (mVbe->VBProjects().Count() > 0) mVbe->VBProjects().Remove(mVbe->VBProjects().Item(1));
  }
}

// A control dropped on a form is named from its type's prefix; renaming it later offers to carry
// the name into the form's code.
TEST_F(ConnectTest, ControlsPlacedAndRenamedOnAFormReachTheNamingDialogs) {
  Connect& connect = Connected();
  auto project = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  auto form = project->VBComponents().Add(vbide::vbext_ct_VBForm);
  Boxes boxes;
  forms::User::Get().ForForm("frmAddControl").Set("txtText", "Save").Press("btmOK");
  auto button = form->Designer()->VBControls().Add("VB.CommandButton");
  EXPECT_EQ(button->Name(), "cmdSave");
  EXPECT_FALSE(connect.WindowsFormBrevantmar());

  form->CodeModule()->InsertLines(
      1, "Private Sub cmdSave_Click()\r\n    cmdSave.Enabled = False\r\nEnd Sub");
  forms::User::Get().ForForm("frmControlName").Press("btmYes");
  button->Properties().Item("Name").SetValue("cmdStore");
  EXPECT_EQ(form->CodeModule()->Lines(1, 3),
            "Private Sub cmdStore_Click()\r\n    cmdStore.Enabled = False\r\nEnd Sub");
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{"frmAddControl", "frmControlName"}));
  EXPECT_FALSE(connect.WindowsFormBrevantmar());
}

TEST_F(ConnectTest, TheWatchersHookTheIdesWindowsAtConnectionAndLetThemGoAtDisconnection) {
  auto pane = ModuleWithCaret(kModule, 1, 1);
  const win::HWND code = pane->Window().HWnd();
  const win::HWND client = mVbe->MDIClientHWnd();
  const win::HWND properties = mVbe->PropertiesHWnd();
  const win::WNDPROC procs[] = {win::GetWindowLong(code, win::GWL_WNDPROC),
                                win::GetWindowLong(client, win::GWL_WNDPROC),
                                win::GetWindowLong(properties, win::GWL_WNDPROC)};

  // The code window open at connection gets its watcher without a report; the Properties
  // window and the MDI client are hooked too.
  Connect& connect = Connected();
  ASSERT_TRUE(gVbaWindows);
  ASSERT_EQ(gVbaWindows->Count(), 1);
  EXPECT_TRUE(gVbaWindows->item(code)->Hooked());
  EXPECT_EQ(gEventCode->NameGlobalProcesses(), "VB6");
  EXPECT_EQ(gEventCode->PendingTimers(), 0u);
  int32_t at = 0;
  for (win::HWND hwnd : {code, client, properties})
    EXPECT_NE(win::GetWindowLong(hwnd, win::GWL_WNDPROC), procs[at++]);

  // With the explorer shown, the code window's unhooking reports a project change whose timer
  // outlives the broker: it fires into nothing.
  connect.ShowProjectExplorer();
  Disconnect();
  EXPECT_FALSE(gVbaWindows);
  EXPECT_FALSE(gEventCode);
  at = 0;
  for (win::HWND hwnd : {code, client, properties})
    EXPECT_EQ(win::GetWindowLong(hwnd, win::GWL_WNDPROC), procs[at++]);
  // Neither that timer nor a key in the window reaches a watcher or broker that is gone.
  win::Clock::Advance(500);
  win::PostMessage(code, win::WM_KEYUP, win::VK_RIGHT, 0);
  win::DoEvents();
  EXPECT_EQ(win::GetWindowLong(code, win::GWL_WNDPROC), procs[0]);
}

TEST_F(ConnectTest, DisconnectionAfterAConnectionThatStoppedEarly) {
  // Another window holds the explorer's identifier: the connection stops before the last step.
  CAppSettings settings;
  settings.Init("Dorsvik", "Brevanto");
  const std::string guid = "{0F3A5C1E-7B2D-4E69-8A14-C5D6E7F80912}";
  settings.SaveSetting("Settings", "ProjectExplorerGUID", guid);
  settings.SaveSetting("Settings", "ProjectExplorerWindow", "1");
  std::shared_ptr<vbide::DocumentObject> document;
  mVbe->Windows()->CreateToolWindow(*mAddIn, kExplorerProgId, "Other", guid, document);
  Boxes boxes;
  forms::User::Get().Answer("OK");
  Connect& connect = Connected();
  ASSERT_EQ(boxes.prompts.size(), 1u);
  EXPECT_EQ(connect.ExplorerWindow(), nullptr);

  Disconnect();
  EXPECT_EQ(mVbe->CommandBars()->Find("Brevanto"), nullptr);
  EXPECT_EQ(ReadValue(kSettingsKey, "ProjectExplorerWindow").text, "1")
      << "the person could do nothing with an explorer that was never made";
  EXPECT_FALSE(gAppSettings);
  EXPECT_FALSE(gEventCode);
}

}  // namespace
}  // namespace brevanto
