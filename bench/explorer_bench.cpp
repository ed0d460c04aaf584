// The project explorer over a generated project group in the IDE stand-in: the full read of the
// IDE into the model with the grid's load (what showing the explorer and Refresh cost), the
// first such load in a process of its own (what the person pays when the explorer first shows),
// and the reconciliation after an edit of one component (what every key released in a code
// window costs). The group has 300 components and 20,000 members; the edit benchmarks also run
// on a group a tenth of that size and with the edited module at 50, 530 and 2,000 procedures, so
// that the figures show whether an edit costs in proportion to the module, to the group, or
// neither.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/explorer_group.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "platform/system/memory.h"
#include "platform/vbide/vbe.h"

namespace {

using namespace brevanto;
using explorer_bench::Explorer;

// Showing the explorer or pressing Refresh: the IDE read into the model, the grid loaded.
void BM_FullReadAndLoad(benchmark::State& state) {
  Explorer explorer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  udProjectExplorer& doc = explorer.Doc();
  for (auto _ : state) {
    doc.ProjectTree();
    doc.LoadTree();
  }
  state.counters["rows"] = doc.fgTree.Rows();
}
BENCHMARK(BM_FullReadAndLoad)->Args({300, 20'000})->Unit(benchmark::kMillisecond);

// The first full read and load in a process, against the later ones: each iteration starts this
// program afresh to run the load in a process of its own, which writes the figures into a file.
// Besides the time on the clock it gives the processor time (the machine is shared, and the
// clock counts the time others took) and the faults the process took on memory it wrote for the
// first time during the load (on a virtual machine a dear trap each, for a page of 4 KB, or of
// 2 MB where the heap lies on large pages).
struct LoadFigures {
  double seconds = 0;
  double cpuSeconds = 0;
  long faults = 0;
};

LoadFigures TimedLoad(udProjectExplorer& doc) {
  auto cpu = [](const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  rusage before{};
  rusage after{};
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  doc.ProjectTree();
  doc.LoadTree();
  const auto end = std::chrono::steady_clock::now();
  ::getrusage(RUSAGE_SELF, &after);
  return {std::chrono::duration<double>(end - start).count(), cpu(after) - cpu(before),
          after.ru_minflt - before.ru_minflt};
}

void BM_FirstFullLoadInFreshProcess(benchmark::State& state) {
  const int components = static_cast<int>(state.range(0));
  const int members = static_cast<int>(state.range(1));
  if (const char* out = std::getenv("EXPLORER_BENCH_FIRST_LOAD")) {
    // The process of its own, its heap set up as the host sets up its own.
    sys::SetUpHeapForProjects();
    LoadFigures first;
    LoadFigures later{1e9, 1e9, 0};
    {
      Explorer explorer(components, members);
      first = TimedLoad(explorer.Doc());
      for (int i = 0; i < 3; ++i) {
        const LoadFigures again = TimedLoad(explorer.Doc());
        later.seconds = std::min(later.seconds, again.seconds);
        later.cpuSeconds = std::min(later.cpuSeconds, again.cpuSeconds);
        later.faults = std::max(later.faults, again.faults);
      }
    }
    std::ofstream(out) << first.seconds << " " << later.seconds << " " << first.cpuSeconds << " "
                       << later.cpuSeconds << " " << first.faults << " " << later.faults << "\n";
    for (auto _ : state) {
    }
    return;
  }
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("explorer_first_load_" + std::to_string(::getpid())))
                              .string();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  LoadFigures firsts;
  LoadFigures laters;
  for (auto _ : state) {
    std::filesystem::remove(out);
    const std::string command = "EXPLORER_BENCH_FIRST_LOAD='" + out + "' '" + self +
                                "' --benchmark_filter='^BM_FirstFullLoadInFreshProcess/' "
                                ">/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the process of its own failed");
      break;
    }
    LoadFigures first;
    LoadFigures later;
    std::ifstream(out) >> first.seconds >> later.seconds >> first.cpuSeconds >> later.cpuSeconds >>
        first.faults >> later.faults;
    state.SetIterationTime(first.seconds);
    firsts.seconds += first.seconds;
    firsts.cpuSeconds += first.cpuSeconds;
    firsts.faults += first.faults;
    laters.seconds += later.seconds;
    laters.cpuSeconds += later.cpuSeconds;
    laters.faults += later.faults;
  }
  std::filesystem::remove(out);
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["first_ms"] = firsts.seconds / n * 1000;
    state.counters["later_ms"] = laters.seconds / n * 1000;
    state.counters["first/later"] = laters.seconds > 0 ? firsts.seconds / laters.seconds : 0;
    state.counters["first_cpu_ms"] = firsts.cpuSeconds / n * 1000;
    state.counters["later_cpu_ms"] = laters.cpuSeconds / n * 1000;
    state.counters["first/later_cpu"] =
        laters.cpuSeconds > 0 ? firsts.cpuSeconds / laters.cpuSeconds : 0;
    state.counters["first_faults"] = static_cast<double>(firsts.faults) / n;
    state.counters["later_faults"] = static_cast<double>(laters.faults) / n;
  }
}
BENCHMARK(BM_FirstFullLoadInFreshProcess)
    ->Args({300, 20'000})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Where the person edits: the body line of the module's second procedure.
int32_t SecondProcedure(vbide::CodeModule& code) {
  vbide::vbext_ProcKind kind = vbide::vbext_pk_Proc;
  const std::string first = code.ProcOfLine(code.CountOfDeclarationLines() + 1, kind);
  const int32_t after = code.ProcStartLine(first, kind) + code.ProcCountLines(first, kind);
  const std::string second = code.ProcOfLine(after, kind);
  return code.ProcBodyLine(second, kind);
}

// The group's size, and the procedures of the module the person edits.
void EditArgs(benchmark::internal::Benchmark* bench) {
  bench->Args({30, 2'000, 50})
      ->Args({30, 2'000, 530})
      ->Args({300, 20'000, 530})
      ->Args({300, 20'000, 2'000})
      ->Unit(benchmark::kMicrosecond);
}

// The group of the benchmark's arguments with the explorer shown, and the module the person edits.
struct EditSession {
  explicit EditSession(const benchmark::State& state)
      : explorer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                 static_cast<int>(state.range(2))),
        doc(explorer.Doc()),
        code(explorer.Edited()) {
    doc.Shown();
  }
  Explorer explorer;
  udProjectExplorer& doc;
  std::shared_ptr<vbide::CodeModule> code;
};

// A key typed inside a procedure: the line changes, the module keeps its length.
void BM_ReconcileKeyTyped(benchmark::State& state) {
  EditSession session(state);
  udProjectExplorer& doc = session.doc;
  auto code = session.code;
  const int32_t line = SecondProcedure(*code) + 1;
  const std::string before = code->Lines(line, 1);
  code->CodePane()->SetSelection(line, 5, line, 5);
  bool typed = false;
  for (auto _ : state) {
    code->ReplaceLine(line, typed ? before : before + "1");
    typed = !typed;
    doc.cTreeVBA_Tree(kTreeCode, 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReconcileKeyTyped)->Apply(EditArgs);

// A line typed inside a procedure and deleted again: the member rows below it move in place.
void BM_ReconcileLineTyped(benchmark::State& state) {
  EditSession session(state);
  udProjectExplorer& doc = session.doc;
  auto code = session.code;
  const int32_t line = SecondProcedure(*code) + 1;
  for (auto _ : state) {
    code->InsertLines(line, "    mValue = mValue + 1");
    code->CodePane()->SetSelection(line, 5, line, 5);
    doc.cTreeVBA_Tree(kTreeCode, 1);
    code->DeleteLines(line, 1);
    doc.cTreeVBA_Tree(kTreeCode, 1);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ReconcileLineTyped)->Apply(EditArgs);

// A procedure typed above the second one and deleted again: the component is read again and its
// member rows are written anew.
void BM_ReconcileProcedureAdded(benchmark::State& state) {
  EditSession session(state);
  udProjectExplorer& doc = session.doc;
  auto code = session.code;
  const int32_t line = SecondProcedure(*code);
  for (auto _ : state) {
    code->InsertLines(line, "Private Sub Typed()\r\n    mValue = 0\r\nEnd Sub");
    code->CodePane()->SetSelection(line + 1, 5, line + 1, 5);
    doc.cTreeVBA_Tree(kTreeCode, 1);
    code->DeleteLines(line, 3);
    code->CodePane()->SetSelection(line + 1, 5, line + 1, 5);
    doc.cTreeVBA_Tree(kTreeCode, 1);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ReconcileProcedureAdded)->Apply(EditArgs);

}  // namespace
