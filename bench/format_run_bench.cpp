// The formatting run over a whole project in the IDE stand-in: every component's code read from
// its code module, formatted and written back, with the progress window shown and pending
// messages let run after each component, as the formatter's dialog starts it. Bytes of code per
// second, and the run's peak heap against the size of the code.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/heap_counter.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "core/os/app_settings.h"
#include "formatter/run_format_text.h"
#include "platform/adodb/sql_script.h"
#include "platform/registry/registry.h"
#include "platform/vbide/vbe.h"
#include "storage/connection_mdb.h"
#include "storage/globals.h"
#include "testing/scratch_folder.h"

namespace {

using namespace brevanto;

// A module of about `bytes` bytes, unindented: declarations, then procedures with blocks, loops,
// Select Case, labels, comments, colons and continued statements.
std::string ModuleText(size_t bytes, int module) {
  std::string text = "Option Explicit\r\nPrivate mCount As Long ' calls so far\r\n";
  for (int i = 0; text.size() < bytes; ++i) {
    std::string n = std::to_string(module) + "_" + std::to_string(i);
    text += "'errMarker: Standard\r\n";
    text += "Public Function Work" + n + "(ByVal a As Long, _\r\n";
    text += "ByVal b As Long) As Long\r\n";
    text += "Dim i As Long, total As Long\r\n";
    text += "On Error GoTo ErrHandler\r\n";
    text += "For i = 1 To a: total = total + i * b: Next i\r\n";
    text += "If total > 100 Then\r\n";
    text += "Select Case total Mod 3\r\n";
    text += "Case 0: total = total \\ 3\r\n";
    text += "Case Else\r\n";
    text += "With Me\r\n";
    text += ".Caption = \"Total: \" & CStr(total) ' shown\r\n";
    text += "End With\r\n";
    text += "End Select\r\n";
    text += "ElseIf total < 0 Then\r\n";
    text += "total = 0\r\n";
    text += "End If\r\n";
    text += "Do While total > 10\r\n";
    text += "total = total - 10\r\n";
    text += "Loop\r\n";
    text += "mCount = mCount + 1\r\n";
    text += "Work" + n + " = total\r\n";
    text += "Exit Function\r\n";
    text += "ErrHandler:\r\n";
    text += "Work" + n + " = -1\r\n";
    text += "End Function\r\n\r\n";
  }
  return text;
}

// The add-in's world as the run needs it: a settings hive, the error service and the personal
// database with its shipped keyword table, in a scratch folder of the benchmark's own.
class World {
 public:
  World() {
    reg::UseHiveFile(mFolder.File("registry.reg"));
    gErrorHandler = std::make_unique<CErrorHandler>();
    gErrorHandler->Init(CErrorHandler::kActionDialog, mFolder.File("Error Log.txt"), true, false, 2,
                        mFolder.File("Tracing Log.txt"));
    gAppSettings = std::make_unique<CAppSettings>();
    gAppSettings->Init("Dorsvik", "Brevanto");
    const std::string personal = mFolder.File("Personal.MDB");
    const auto data = std::filesystem::path(BREVANTO_SOURCE_DIR) / "Data";
    ado::BuildDatabase(personal, {(data / "Personal.sql").string()});
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    OpenListedDatabase(*gConnectionMDBs, nullptr, kPersonalConnectName, personal);
  }
  ~World() {
    gConnectionMDBs.reset();
    gAppSettings.reset();
    gErrorHandler.reset();
  }

 private:
  testkit::ScratchFolder mFolder{"brevanto-formatrun"};
};

// A project of `components` modules holding `megabytes` of code in all, formatted as a whole.
void BM_FormatProject(benchmark::State& state) {
  World world;
  const size_t total = static_cast<size_t>(state.range(0)) << 20;
  const int components = static_cast<int>(state.range(1));
  auto vbe = vbide::VBE::Create();
  auto project = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  std::vector<std::string> texts;
  std::vector<std::shared_ptr<vbide::CodeModule>> modules;
  int64_t bytes = 0;
  for (int i = 0; i < components; ++i) {
    texts.push_back(ModuleText(total / components, i));
    bytes += static_cast<int64_t>(texts.back().size());
    modules.push_back(project->VBComponents().Add(1)->CodeModule());
  }
  int64_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < components; ++i) {
      if (modules[i]->CountOfLines() > 0) modules[i]->DeleteLines(1, modules[i]->CountOfLines());
      modules[i]->InsertLines(1, texts[i]);
    }
    int64_t base = gLive.load();
    gPeak.store(base);
    state.ResumeTiming();
    mFormatText::RunFormatText(project->VBComponents(),
                               brevanto::Scope{brevanto::ScopeKind::Project, "Project1"});
    peak = std::max(peak, gPeak.load() - base);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["peak_per_code_byte"] = static_cast<double>(peak) / static_cast<double>(bytes);
}
// The IDE's share of the run: the same project read from and written back into its code modules
// as the run does, without formatting.
void BM_WriteBackProject(benchmark::State& state) {
  const size_t total = static_cast<size_t>(state.range(0)) << 20;
  const int components = static_cast<int>(state.range(1));
  auto vbe = vbide::VBE::Create();
  auto project = vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  std::vector<std::shared_ptr<vbide::CodeModule>> modules;
  int64_t bytes = 0;
  for (int i = 0; i < components; ++i) {
    std::string text = ModuleText(total / components, i);
    bytes += static_cast<int64_t>(text.size());
    modules.push_back(project->VBComponents().Add(1)->CodeModule());
    modules.back()->InsertLines(1, text);
  }
  for (auto _ : state) {
    for (const auto& module : modules) {
      const int32_t declarations = module->CountOfDeclarationLines();
      const int32_t count = module->CountOfLines() - declarations;
      std::string code = module->Lines(declarations + 1, count);
      module->DeleteLines(declarations + 1, count);
      module->InsertLines(declarations + 1, code);
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteBackProject)->Args({8, 16})->Args({32, 64})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FormatProject)
    ->Args({8, 16})
    ->Args({32, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
