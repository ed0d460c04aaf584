// What one change of the group costs the shown explorer: a component added, removed or renamed in
// the IDE, reported as the IDE and its windows report it, from the report's timer until the
// explorer has brought its model and its grid in line and selected the IDE's item (the IDE's own
// work on the change is not counted). The group is of 250, 1,000 and 3,000
// components of eight procedures each, so that the figures show whether a change costs in
// proportion to the group or to what it changed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/explorer_group.h"
#include "explorer/cls_event_code.h"
#include "explorer/ud_project_explorer.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"

namespace {

using namespace brevanto;
using explorer_bench::Explorer;

constexpr int kMembersPerComponent = 8;

// The group of the benchmark's size with the explorer shown, the person working in the second
// project, one of its components selected.
struct ChangeSession {
  explicit ChangeSession(const benchmark::State& state)
      : explorer(static_cast<int>(state.range(0)),
                 static_cast<int>(state.range(0)) * kMembersPerComponent),
        doc(explorer.Doc()),
        project(explorer.Vbe().VBProjects().Item(2)) {
    explorer.Vbe().SetActiveVBProject(project);
    explorer.Vbe().SetSelectedVBComponent(
        project->VBComponents().Item(project->VBComponents().Count() / 2));
    doc.Shown();
  }

  // The change's reports reach the explorer: the IDE's own, and with `window` the project report
  // of the window the IDE opens or closes for the component.
  static void Reported(bool window) {
    if (window) gEventCode->Report(kTreeProject);
    win::Clock::Advance(1000);
  }

  template <class F>
  static double Seconds(F&& change) {
    const auto start = std::chrono::steady_clock::now();
    change();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void Counters(benchmark::State& state) const {
    state.counters["rows"] = doc.fgTree.Rows();
    state.SetItemsProcessed(state.iterations());
  }

  Explorer explorer;
  udProjectExplorer& doc;
  std::shared_ptr<vbide::VBProject> project;
};

void ChangeArgs(benchmark::internal::Benchmark* bench) {
  bench->Arg(250)->Arg(1'000)->Arg(3'000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// A module added from the Project menu; it is removed again outside the measured time.
void BM_ComponentAdded(benchmark::State& state) {
  ChangeSession session(state);
  for (auto _ : state) {
    auto added = session.project->VBComponents().Add(vbide::vbext_ct_StdModule);
    state.SetIterationTime(ChangeSession::Seconds([] { ChangeSession::Reported(true); }));
    session.project->VBComponents().Remove(added);
    ChangeSession::Reported(true);
  }
  session.Counters(state);
}
BENCHMARK(BM_ComponentAdded)->Apply(ChangeArgs);

// A module removed; it was added outside the measured time.
void BM_ComponentRemoved(benchmark::State& state) {
  ChangeSession session(state);
  for (auto _ : state) {
    auto added = session.project->VBComponents().Add(vbide::vbext_ct_StdModule);
    ChangeSession::Reported(true);
    session.project->VBComponents().Remove(added);
    state.SetIterationTime(ChangeSession::Seconds([] { ChangeSession::Reported(true); }));
  }
  session.Counters(state);
}
BENCHMARK(BM_ComponentRemoved)->Apply(ChangeArgs);

// A component in the middle of the project renamed, back and forth.
void BM_ComponentRenamed(benchmark::State& state) {
  ChangeSession session(state);
  auto component =
      session.project->VBComponents().Item(1 + session.project->VBComponents().Count() / 3);
  const std::string name = component->Name();
  bool renamed = false;
  for (auto _ : state) {
    component->SetName(renamed ? name : name + "Renamed");
    state.SetIterationTime(ChangeSession::Seconds([] { ChangeSession::Reported(false); }));
    renamed = !renamed;
  }
  session.Counters(state);
}
BENCHMARK(BM_ComponentRenamed)->Apply(ChangeArgs);

}  // namespace
