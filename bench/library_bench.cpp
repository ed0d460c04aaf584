// Costs of the code fragment library on large libraries and projects: opening the Snippet
// Manager on a library of a few thousand to twenty thousand nodes, connecting to a library of up
// to fifty thousand nodes, selecting a record that holds a large component, storing every
// component of a project through the Store to Snippets wizard (also on a disk whose syncs are left
// out, the measure of what the syncs cost, and into libraries of ten and fifty thousand nodes,
// with a second IDE storing into the same library meanwhile), and restoring them all through
// Insert Snippet into an empty project. Each runs as the person runs it, through the windows' own
// buttons, on library files on the disk with their commits.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "library/frm_fragment_builder.h"
#include "library/frm_get_from_marlith.h"
#include "library/frm_store_to_marlith.h"
#include "platform/adodb/adodb.h"
#include "platform/adodb/sql_script.h"
#include "platform/forms/form.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/system/files.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/resource.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"
#include "storage/csql_tree.h"
#include "storage/globals.h"
#include "storage/library_transaction.h"
#include "testing/null_connect.h"
#include "testing/scratch_folder.h"

namespace {

using namespace brevanto;

const std::string kSource = BREVANTO_SOURCE_DIR;

// The add-in object as the host is to the windows: Hide unloads the window it was given.
class HostConnect : public NullConnect {
 public:
  forms::Form* window = nullptr;
  void HideProjectFragment() override { Close(); }
  void HideGetFromMarlith() override { Close(); }
  void HideStoreToMarlith() override { Close(); }

 private:
  void Close() {
    if (window == nullptr || !window->IsLoaded()) return;
    window->Hide();
    forms::Unload(*window);
  }
};

// The add-in's services as it connects, in a scratch folder that is also the system's temporary
// folder (the work folders go there): settings, error service, the IDE with one project, and the
// pool with the main library and the personal database.
class Environment {
 public:
  Environment() {
    std::filesystem::create_directories(mScratch.File("tmp"));
    if (const char* tmp = getenv("TMPDIR")) mOldTmp = tmp;
    setenv("TMPDIR", mScratch.File("tmp").c_str(), 1);
    reg::UseHiveFile(mScratch.File("registry.reg"));
    win::ResetWindowSystem();
    win::Clock::UseManualClock();
    win::RegisterResourceFolder(kSource + "/resources");
    forms::User::Get().Reset();
    forms::User::Get().SetThinkTime(0);
    gErrorHandler = std::make_unique<CErrorHandler>();
    // An error would ask the person, whom no script answers: the run stops with it.
    gErrorHandler->Init(CErrorHandler::kActionDialog, File("Error Log.txt"), false, false, 2,
                        File("Tracing Log.txt"));
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
    gConnectReestr = std::make_unique<cConnectReestr>();
    gConnectReestr->Init(gAppSettings.get());
    mEmptyLibrary = File("Empty.MDB");
    ado::BuildDatabase(mEmptyLibrary, {kSource + "/Data/Library.sql"});
    vbe = vbide::VBE::Create();
    project = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  }
  ~Environment() {
    ClosePool();
    project.reset();
    vbe.reset();
    gConnectReestr.reset();
    gAppSettings.reset();
    gErrorHandler.reset();
    forms::User::Get().Reset();
    win::ResetWindowSystem();
    if (mOldTmp.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", mOldTmp.c_str(), 1);
    }
  }

  std::string File(const std::string& name) const { return mScratch.File(name); }

  // The folders below "TempVB6" in the system's temporary folder.
  int WorkFolders() const {
    const std::filesystem::path temp = mScratch.Path() / "tmp" / "TempVB6";
    if (!std::filesystem::exists(temp)) return 0;
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(temp),
                                          std::filesystem::directory_iterator()));
  }
  void RemoveWorkFolders() const {
    std::error_code ignored;
    std::filesystem::remove_all(mScratch.Path() / "tmp" / "TempVB6", ignored);
  }

  // A fresh main library (empty, or with `nodes` nodes below its top) and personal database,
  // opened into a fresh pool.
  void OpenPool(int nodes) {
    ClosePool();
    const std::string main = File("Marlith.MDB");
    const std::string personal = File("Personal.MDB");
    for (const std::string& path : {main, personal})
      std::filesystem::copy_file(mEmptyLibrary, path,
                                 std::filesystem::copy_options::overwrite_existing);
    if (nodes > 0) Fill(main, nodes);
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    for (const auto& [name, path] :
         {std::pair{kMainConnectName, main}, std::pair{kPersonalConnectName, personal}}) {
      gConnectReestr->SaveConnect(name, path);
      auto entry = std::make_shared<cConnectionMDB>();
      gConnectionMDBs->Add(entry, name);
      entry->NameConnect(name);
      entry->FileName(path);
      if (!entry->OpenConnection()) std::abort();
    }
  }

  // Opens the main library (of `nodes` nodes, each record's fragment `memo` bytes) as the
  // add-in does when it connects, and closes it again; the time is the opening's.
  void Connect(benchmark::State& state, int nodes, size_t memo) {
    const std::string main = File("Connect.MDB");
    std::filesystem::copy_file(mEmptyLibrary, main,
                               std::filesystem::copy_options::overwrite_existing);
    if (nodes > 0) Fill(main, nodes, memo);
    for (auto _ : state) {
      cConnectionMDB entry;
      entry.NameConnect(kMainConnectName);
      entry.FileName(main);
      if (!entry.OpenConnection()) state.SkipWithError("the library did not open");
      state.PauseTiming();
      entry.mConnectMDB(nullptr);
      state.ResumeTiming();
    }
  }

  // A main library whose one record holds a component of `bytes` bytes of code.
  void OpenPoolWithComponent(size_t bytes) {
    OpenPool(0);
    CSQLTree tree;
    tree.Connection(gConnectionMDBs->item(kMainConnectName)->mConnectMDB());
    tree.TableName("Tree");
    const int32_t id = tree.AddNode("Big", 1, 0, 0, 0);
    std::string code;
    const std::string line =
        "    Private Sub Work(ByVal x As Long): x = x + 1 ' a comment \"and\" more\r\n";
    while (code.size() < bytes) code += line;
    tree.SetListColumns(id, ListColumns{.TitleObj = "Attribute VB_Name = \"Big\"\r\n",
                                        .TextObj = code,
                                        .NameObj = "Big",
                                        .ClassObj = "BAS"});
  }

  void ClosePool() {
    if (!gConnectionMDBs) return;
    for (const auto& entry : gConnectionMDBs->NewEnum()) entry->mConnectMDB(nullptr);
    gConnectionMDBs.reset();
  }

  // Shows the window modeless, as the host hands it over.
  template <typename Window>
  std::unique_ptr<Window> Show(HostConnect& connect) {
    auto window = std::make_unique<Window>();
    window->VBInstance = vbe.get();
    window->mConnect = &connect;
    connect.window = window.get();
    window->Show(forms::vbModeless);
    return window;
  }

  std::shared_ptr<vbide::VBE> vbe;
  std::shared_ptr<vbide::VBProject> project;

 private:
  // Every folder holds three folders and seven records, filled level by level, so that ten
  // thousand nodes lie about seven levels deep; the records hold components of every kind and
  // plain fragments.
  static void Fill(const std::string& path, int nodes, size_t memo = 0) {
    struct Node {
      bool folder;
      std::vector<int> children;
    };
    std::vector<Node> tree{{true, {}}};
    std::deque<int> open{0};
    while (static_cast<int>(tree.size()) <= nodes && !open.empty()) {
      const int parent = open.front();
      open.pop_front();
      for (int i = 0; i < 10 && static_cast<int>(tree.size()) <= nodes; ++i) {
        tree.push_back({i < 3, {}});
        const int child = static_cast<int>(tree.size()) - 1;
        tree[static_cast<size_t>(parent)].children.push_back(child);
        if (i < 3) open.push_back(child);
      }
    }
    std::vector<int> lft(tree.size()), rgt(tree.size());
    int counter = 0;
    auto number = [&](auto& self, int n) -> void {
      lft[static_cast<size_t>(n)] = ++counter;
      for (int c : tree[static_cast<size_t>(n)].children) self(self, c);
      rgt[static_cast<size_t>(n)] = ++counter;
    };
    number(number, 0);

    auto conn = std::make_shared<ado::Connection>();
    conn->Properties("Data Source").Value = path;
    conn->Open();
    conn->Execute("DELETE FROM Tree");
    auto node = std::make_shared<ado::Command>();
    node->SetActiveConnection(conn);
    node->SetCommandText("INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (@i, @n, @l, @r, @k)");
    auto record = std::make_shared<ado::Command>();
    record->SetActiveConnection(conn);
    record->SetCommandText(
        "INSERT INTO List (Id, [Text], NameObj, ClassObj) VALUES (@i, @t, @n, @c)");
    const char* kinds[] = {"BAS", "CLS", "FRM", "", "CTL", "", "DOB"};
    conn->BeginTrans();
    for (size_t n = 0; n < tree.size(); ++n) {
      const int32_t id = static_cast<int32_t>(n) + 1;
      node->Execute(std::vector<vb::Variant>{id, n == 0 ? "root" : "Node " + std::to_string(id),
                                             lft[n], rgt[n], tree[n].folder ? 1 : 0});
      if (tree[n].folder) continue;
      const std::string kind = kinds[n % std::size(kinds)];
      std::string text = "Public Sub Work()\r\nEnd Sub\r\n";
      while (text.size() < memo) text += "    ' a line of the fragment's code\r\n";
      record->Execute(std::vector<vb::Variant>{
          id, text, kind.empty() ? vb::Variant(vb::Null) : vb::Variant("Comp" + std::to_string(id)),
          kind});
    }
    conn->CommitTrans();
    conn->Close();
  }

  testkit::ScratchFolder mScratch{"brevanto-library-bench"};  // first made, last gone
  std::string mOldTmp;
  std::string mEmptyLibrary;
};

// The Snippet Manager opened on one library of `nodes` nodes: the window loads, reads the tree
// and its stored kinds, fills and pictures every row, and shows the selected row's panes.
void OpenSnippetManager(benchmark::State& state) {
  Environment env;
  const int nodes = static_cast<int>(state.range(0));
  env.OpenPool(nodes);
  HostConnect connect;
  for (auto _ : state) {
    auto window = env.Show<frmFragmentBuilder>(connect);
    state.PauseTiming();
    if (window->fgTree.Rows() != nodes + 1) state.SkipWithError("the tree is not whole");
    forms::Unload(*window);
    window.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(nodes);
}
BENCHMARK(OpenSnippetManager)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Connecting to a library of `nodes` nodes whose records hold fragments of two kilobytes: the
// add-in opens every listed library when it connects.
void ConnectToLibrary(benchmark::State& state) {
  Environment env;
  env.Connect(state, static_cast<int>(state.range(0)), 2048);
}
BENCHMARK(ConnectToLibrary)->Arg(0)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Selecting, in the Snippet Manager, the record of a component of `bytes` bytes: the record is
// read and its code shown coloured.
void SelectLargeComponent(benchmark::State& state) {
  Environment env;
  env.OpenPoolWithComponent(static_cast<size_t>(state.range(0)));
  HostConnect connect;
  auto window = env.Show<frmFragmentBuilder>(connect);
  window->btmExpand.UserPress();
  window->C1TCodeObject.SetCurrTab(0);
  for (auto _ : state) {
    window->fgTree.UserSelect(0);
    window->fgTree.UserSelect(1);
    state.PauseTiming();
    if (window->RicCodeObjectFragmentBuilder.TextLength() < state.range(0) / 2)
      state.SkipWithError("the code is not shown");
    state.ResumeTiming();
  }
  forms::Unload(*window);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SelectLargeComponent)
    ->Arg(320 << 10)
    ->Arg(1400 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A project of `count` components: modules, classes and forms in turn, each with a little code.
void AddComponents(vbide::VBProject& project, int count) {
  const int32_t types[] = {vbide::vbext_ct_StdModule, vbide::vbext_ct_ClassModule,
                           vbide::vbext_ct_VBForm};
  for (int i = 0; i < count; ++i) {
    auto component = project.VBComponents().Add(types[i % 3]);
    component->SetName("Part" + std::to_string(i + 1));
    component->CodeModule()->InsertLines(1, "Public Function Value() As Long\r\n    Value = " +
                                                std::to_string(i) + "\r\nEnd Function\r\n");
  }
}

// A disk whose files are written but never waited for: no flush, no writeback, no sync of a
// folder. The measure of what waiting for the disk costs a run.
class NoSyncs : public sys::FileCalls {
 public:
  int Sync(int) override { return 0; }
  void StartWriteback(int) override {}
  int SyncFolder(const char*) override { return 0; }
};

// Store to Snippets with every component ticked, as the person runs it.
void RunStoreWizard(Environment& env, HostConnect& connect, benchmark::State& state) {
  auto wizard = env.Show<frmStoreToMarlith>(connect);
  wizard->btmSelectAll.UserPress();
  wizard->btmNext.UserPress();
  wizard->fgTreeNext.UserSelect(0);
  wizard->btmNext.UserPress();
  state.PauseTiming();
  if (wizard->IsLoaded()) state.SkipWithError("the wizard did not run");
  wizard.reset();
  state.ResumeTiming();
}

// Store to Snippets with every component ticked, into the top of a library that is empty or
// holds `library` nodes: per component a record added, the component exported into the run's
// work folder and read into the record; the folder removed at the end. With nosyncs 1, the
// exports' syncs are left out. A store costs what it stores, whatever the library holds.
void StoreComponents(benchmark::State& state) {
  Environment env;
  const int count = static_cast<int>(state.range(0));
  AddComponents(*env.project, count);
  HostConnect connect;
  NoSyncs noSyncs;
  std::optional<sys::UseFileCalls> withoutSyncs;
  if (state.range(1) == 1) withoutSyncs.emplace(noSyncs);
  for (auto _ : state) {
    state.PauseTiming();
    env.OpenPool(static_cast<int>(state.range(2)));
    state.ResumeTiming();
    RunStoreWizard(env, connect, state);
  }
  state.SetComplexityN(count);
}
BENCHMARK(StoreComponents)
    ->ArgNames({"components", "nosyncs", "library"})
    ->Args({250, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 0, 10000})
    ->Args({1000, 0, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A second IDE stores one module into the same library while the first stores 1,000 components
// into it (a library of 50,000 nodes). The second arrives when the first has begun writing, on
// a connection of its own, and waits for the library as any other program would. Counters: how
// long the second waited and stored from its arrival ("second ms"), and of that how long the
// first still held the library ("held ms"); the time is the first run's.
void SecondStoreMeanwhile(benchmark::State& state) {
  Environment env;
  AddComponents(*env.project, 1000);
  HostConnect connect;
  const std::string main = env.File("Marlith.MDB");
  double secondMs = 0;
  double heldMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    env.OpenPool(static_cast<int>(state.range(0)));
    // The second IDE's library window is open before the first run starts.
    auto connection = std::make_shared<ado::Connection>();
    connection->Properties("Data Source").Value = main;
    connection->Open();
    CSQLTree tree;
    tree.Connection(connection);
    tree.TableName("Tree");
    std::atomic<bool> failed = false;
    std::atomic<bool> firstDone = false;
    std::thread second([&] {
      using Clock = std::chrono::steady_clock;
      // The first run's write begins with its journal.
      const std::string journal = main + "-journal";
      while (!std::filesystem::exists(journal) && !firstDone)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (firstDone) {
        failed = true;
        return;
      }
      const auto arrived = Clock::now();
      try {
        LibraryTransaction transaction(connection, main);
        const auto begun = Clock::now();
        tree.AddRecord("Second", 1,
                       ListColumns{.TitleObj = "Attribute VB_Name = \"Second\"\r\n",
                                   .TextObj = "Public Sub Work()\r\nEnd Sub\r\n",
                                   .NameObj = "Second",
                                   .ClassObj = "BAS"});
        transaction.Commit();
        secondMs = std::chrono::duration<double, std::milli>(Clock::now() - arrived).count();
        heldMs = std::chrono::duration<double, std::milli>(begun - arrived).count();
      } catch (const vb::Error&) {
        failed = true;
      }
    });
    state.ResumeTiming();
    RunStoreWizard(env, connect, state);
    state.PauseTiming();
    firstDone = true;
    second.join();
    if (failed) state.SkipWithError("the second IDE's store failed");
    tree.Connection(nullptr);
    connection->Close();
    state.ResumeTiming();
  }
  state.counters["second ms"] = secondMs;
  state.counters["held ms"] = heldMs;
}
BENCHMARK(SecondStoreMeanwhile)
    ->ArgNames({"library"})
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Insert Snippet with every stored component ticked, into an empty project: per component its
// files written into a new work folder and added to the project under its own name.
void RestoreComponents(benchmark::State& state) {
  Environment env;
  const int count = static_cast<int>(state.range(0));
  AddComponents(*env.project, count);
  env.OpenPool(0);
  HostConnect connect;
  {
    auto wizard = env.Show<frmStoreToMarlith>(connect);
    wizard->btmSelectAll.UserPress();
    wizard->btmNext.UserPress();
    wizard->fgTreeNext.UserSelect(0);
    wizard->btmNext.UserPress();
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto target = env.vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
    env.vbe->SetActiveVBProject(target);
    state.ResumeTiming();
    auto dialog = env.Show<frmGetFromMarlith>(connect);
    dialog->btmSelectAll.UserPress();
    dialog->btmRun.UserPress();
    state.PauseTiming();
    if (target->VBComponents().Count() != count) state.SkipWithError("not every part came back");
    state.counters["work folders"] = static_cast<double>(env.WorkFolders());
    env.RemoveWorkFolders();
    dialog.reset();
    env.vbe->VBProjects().Remove(target);
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}
BENCHMARK(RestoreComponents)
    ->Arg(250)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)
    ->Iterations(2);

}  // namespace
