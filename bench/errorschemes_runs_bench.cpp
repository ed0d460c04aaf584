// The insert and remove runs over a generated project in the IDE stand-in: every module of the
// project gets error-handler code with line numbers, then loses it again, as the dialogs' project
// scope does it, progress window included. Lines are the lines of the project's code; the
// project grows from 50 to 200 modules of 50 procedures each, so that the cost per line shows
// whether the runs stay linear.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/error_handler_runs.h"
#include "platform/adodb/adodb.h"
#include "platform/adodb/sql_script.h"
#include "platform/vbide/vbe.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"
#include "testing/scratch_folder.h"

namespace {

namespace m = brevanto::mInsertErrorHandlerCode;

// Procedures per module; every module of a generated project carries the same text.
constexpr int kProcedures = 50;

// Even indexes give a Function and odd ones a Sub; unlike the engine benchmark, each text ends
// with "\r\n".
std::string Procedure(int index) {
  const std::string n = std::to_string(index);
  std::string p;
  p += (index % 2 == 0 ? "Public Function Calc" + n + "(ByVal a As Long) As Long\r\n"
                       : "Private Sub Handle" + n + "()\r\n");
  p += "    Dim i As Long\r\n";
  p += "    Dim total As Long\r\n";
  p += "\r\n";
  p += "    ' add up the rows of the grid\r\n";
  p += "    total = 0\r\n";
  p += "    For i = 1 To mRows.Count\r\n";
  p += "        If mRows(i).Visible Then\r\n";
  p += "            total = total + mRows(i).Amount\r\n";
  p += "        Else\r\n";
  p += "            Call LogHidden(i, \"row \" & CStr(i))\r\n";
  p += "        End If\r\n";
  p += "    Next i\r\n";
  p += "    Select Case total\r\n";
  p += "    Case 0\r\n";
  p += "        mStatus = \"empty\"\r\n";
  p += "    Case Else\r\n";
  p += "        mStatus = \"normal\"\r\n";
  p += "    End Select\r\n";
  p += (index % 2 == 0 ? "End Function\r\n" : "End Sub\r\n");
  return p;
}

// Three declaration lines, then each of the 50 procedures after a blank line; built once and
// inserted into every module.
const std::string& ModuleCode() {
  static const std::string code = [] {
    std::string c =
        "Option Explicit\r\nPrivate mRows As Collection\r\nPrivate mStatus As String\r\n";
    for (int i = 0; i < kProcedures; ++i) c += "\r\n" + Procedure(i);
    return c;
  }();
  return code;
}

// The error service and a personal database with one numbering scheme, made once; at the end of
// the program they go, then their folder.
void World() {
  // As a function static, Scratch is destroyed at program exit: its destructor releases the
  // connections, then the error service, and the folder member is destroyed after that body has
  // run.
  struct Scratch {
    testkit::ScratchFolder folder{"brevanto-runs-bench"};
    ~Scratch() {
      brevanto::gConnectionMDBs.reset();
      brevanto::gErrorHandler.reset();
    }
  };
  // Both benchmarks call World; this flag makes the setup happen once per process.
  static bool made = false;
  if (made) return;
  made = true;
  static Scratch scratch;
  const std::string folder = scratch.folder.Path().string();
  brevanto::gErrorHandler = std::make_unique<brevanto::CErrorHandler>();
  brevanto::gErrorHandler->Init(brevanto::CErrorHandler::kActionDialog, folder + "/Error Log.txt",
                                true, false, 2, folder + "/Tracing Log.txt");
  const std::string path = folder + "/Personal.MDB";
  ado::BuildDatabase(path, {BREVANTO_SOURCE_DIR "/Data/Personal.sql"});
  {
    auto connection = std::make_shared<ado::Connection>();
    connection->Properties("Data Source").Value = path;
    connection->Open();
    // The script leaves exactly one scheme, 'Numbered', with numbering from 10 in steps of 10; the
    // footer literal spans three lines.
    ado::RunSqlScript(*connection, R"(
DELETE FROM ErrorHandlerScheme;
INSERT INTO ErrorHandlerScheme (NameError, Header, Footer, InsertLine, BaseNumber, Step,
  ChangeError, LabelNameError)
VALUES ('Numbered', 'On Error GoTo {MemberName}_Err', 'Exit {MemberType}
{MemberName}_Err:
    MsgBox "Error " & Err.Number & " in {ComponentName}.{MemberName} at line " & Erl',
  Yes, 10, 10, Yes, '{MemberName}_Err');
)");
    connection->Close();
  }
  brevanto::gConnectionMDBs = std::make_unique<brevanto::cConnectionMDBs>();
  brevanto::gConnectionMDBs->Add(std::make_shared<brevanto::cConnectionMDB>(),
                                 brevanto::kPersonalConnectName);
  auto entry = brevanto::gConnectionMDBs->item(brevanto::kPersonalConnectName);
  entry->NameConnect(brevanto::kPersonalConnectName);
  entry->FileName(path);
  entry->OpenConnection();
  // This matches the NameError of the only row in ErrorHandlerScheme.
  m::SchemeModule = "Numbered";
  m::KeyProjectName = "Bench";
}

// Holding the VBE keeps the project alive; `lines` is the sum of CountOfLines over the modules.
struct Project {
  std::shared_ptr<vbide::VBE> vbe;
  std::shared_ptr<vbide::VBProject> project;
  int64_t lines = 0;
};

Project MakeProject(int modules) {
  Project p;
  p.vbe = vbide::VBE::Create();
  p.project = p.vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  for (int i = 0; i < modules; ++i) {
    auto component = p.project->VBComponents().Add(vbide::vbext_ct_StdModule);
    component->CodeModule()->InsertLines(1, ModuleCode());
    p.lines += component->CodeModule()->CountOfLines();
  }
  return p;
}

void BM_InsertRunOverProject(benchmark::State& state) {
  World();
  int64_t lines = 0;
  for (auto _ : state) {
    // Building the project is left out of the timing, so only the run itself is measured.
    state.PauseTiming();
    Project p = MakeProject(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    m::RunInsertErrorHandlerCode(p.project->VBComponents(),
                                 brevanto::Scope{brevanto::ScopeKind::Project, "Project1"}, "");
    lines += p.lines;
    state.PauseTiming();
    p = Project();
    state.ResumeTiming();
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_RemoveRunOverProject(benchmark::State& state) {
  World();
  int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Project p = MakeProject(static_cast<int>(state.range(0)));
    // The insertion runs while timing is paused, so removal finds handler code; the lines are
    // counted after it, so the rate is over the larger, inserted text.
    m::RunInsertErrorHandlerCode(p.project->VBComponents(),
                                 brevanto::Scope{brevanto::ScopeKind::Project, "Project1"}, "");
    int64_t inserted = 0;
    for (const auto& component : p.project->VBComponents()) {
      inserted += component->CodeModule()->CountOfLines();
    }
    state.ResumeTiming();
    m::RunRemoveErrorHandlerCode(p.project->VBComponents(),
                                 brevanto::Scope{brevanto::ScopeKind::Project, "Project1"});
    lines += inserted;
    state.PauseTiming();
    p = Project();
    state.ResumeTiming();
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

}  // namespace

// 50, 100 and 200 modules give 2,500 to 10,000 procedures; a flat lines/s across them shows linear
// runs.
BENCHMARK(BM_InsertRunOverProject)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveRunOverProject)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
