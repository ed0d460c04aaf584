// The whole road of a person's project through the host: open a generated project of about
// 10 MB (150 modules, classes and forms of the shapes real code has), connect the add-in, format
// the whole project, insert error handlers into it, remove them, save. Each run's speed is
// given in bytes of code per second, beside the time of opening and saving, and the peak heap
// of the whole road against the size of the code, as written and as the IDE holds it at its
// largest (after insertion).

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/heap_counter.h"
#include "bench/road_project.h"
#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Wall time and the process's processor time of one play: on a machine shared with other work
// the second shows the road's own cost.
struct Times {
  double wall = 0;
  double cpu = 0;
  Times& operator+=(const Times& t) {
    wall += t.wall;
    cpu += t.cpu;
    return *this;
  }
};

double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The bytes of code the IDE holds now, as a file would hold them (lines with CR LF), read in
// place.
size_t CodeBytes(host::Player& player) {
  size_t bytes = 0;
  for (const auto& project : player.Ide().VBProjects())
    for (const auto& component : project->VBComponents())
      if (auto module = component->CodeModule()) {
        const auto& lines = module->RawLines();
        for (size_t i = 0; i < lines.size(); ++i) bytes += lines[i].text.size() + 2;
      }
  return bytes;
}

Times Play(host::Player& player, const std::string& script) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = CpuNow();
  player.Play(host::ParseScenario(script));
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuNow() - cpu};
}

// Args: kilobytes of code and files.
void BM_HostRoad(benchmark::State& state) {
  const testkit::ScratchFolder scratch("brevanto-host-bench");
  const fs::path& folder = scratch.Path();
  reg::UseHiveFile((folder / "registry.reg").string());
  vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  const size_t bytes = static_cast<size_t>(state.range(0)) << 10;
  const int files = static_cast<int>(state.range(1));
  size_t code = 0;
  size_t largest = 0;
  Times open, format, insert, remove, save;
  double peak = 0;
  for (auto _ : state) {
    fs::remove_all(folder / "Road");
    code = road::WriteProject(folder / "Road", {bytes, files});
    // A person's project is at rest on the disk when it is opened, not in memory waiting to be
    // written: a save then has the old files' space to give back as well.
    sync();
    win::ResetWindowSystem();
    forms::User::Get().Reset();
    // The scripted user pauses between actions as a person would, and the add-in's timers (the
    // explorer's refresh after edits) run in those pauses; on the manual clock the pauses take
    // no time of their own, while the work done in them is still timed.
    win::Clock::UseManualClock();
    std::ostringstream transcript;
    const int64_t base = gLive.load();
    gPeak.store(base);
    {
      host::Player player(transcript, folder);
      open += Play(player, "open Road/Road.vbp\n");
      Play(player, "connect\n");
      const Times f = Play(player, road::kFormatScript);
      // Into the formatted code, where no procedure stands on one line any more.
      const Times i = Play(player, road::InsertScript(false));
      largest = std::max({largest, code, CodeBytes(player)});
      const Times r = Play(player, road::kRemoveScript);
      save += Play(player, "save\n");
      player.Close();
      format += f;
      insert += i;
      remove += r;
      state.SetIterationTime(f.wall + i.wall + r.wall);
    }
    win::Clock::UseRealClock();
    peak = std::max(peak, static_cast<double>(gPeak.load() - base));
  }
  const double n = static_cast<double>(state.iterations());
  const double mb = static_cast<double>(code) / 1e6;
  auto rate = [&](double seconds) { return mb / (seconds / n); };
  state.counters["code_MB"] = mb;
  state.counters["open+save_s"] = (open.wall + save.wall) / n;
  state.counters["open+save_MBps"] = rate(open.wall + save.wall);
  state.counters["open+save_cpu_MBps"] = rate(open.cpu + save.cpu);
  state.counters["open_s"] = open.wall / n;
  state.counters["save_s"] = save.wall / n;
  state.counters["save_cpu_s"] = save.cpu / n;
  state.counters["format_MBps"] = rate(format.wall);
  state.counters["format_cpu_MBps"] = rate(format.cpu);
  state.counters["insert_MBps"] = rate(insert.wall);
  state.counters["insert_cpu_MBps"] = rate(insert.cpu);
  state.counters["remove_MBps"] = rate(remove.wall);
  state.counters["remove_cpu_MBps"] = rate(remove.cpu);
  state.counters["peak_per_code_byte"] = peak / static_cast<double>(code);
  // Insertion adds a header and a footer to every procedure: the code the IDE holds grows.
  state.counters["code_after_insert_MB"] = static_cast<double>(largest) / 1e6;
  state.counters["peak_per_held_code_byte"] = peak / static_cast<double>(largest);
}
BENCHMARK(BM_HostRoad)
    ->Args({10 << 10, 150})
    ->Args({24, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
