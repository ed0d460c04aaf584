// The demo's settings and what they cost in the registry: the demo scenario played through the
// host on a fresh copy of the samples, the add-in registered in a hive of the run's own, each
// play in a process of its own as the program runs it. With each=1 every change of a setting
// rewrites the hive at once, as it did before the changes of one action were written together;
// with each=0 the changes of each action of the person reach the hive in one write as the action
// ends. The counters give the hive's rewrites in the whole play, the most that one line of the
// scenario (an action, with the answers and form script it plays) made, how many lines wrote at
// all, the size of the hive, and the play's processor time (the process's, user and system) and
// wall time.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/timer.h"
#include "testing/file_rewrites.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The scenario in the pieces a person's actions make: an answer, a file or a form script goes
// with the action after it, which asks for them.
std::vector<std::vector<host::Action>> Pieces(const std::vector<host::Action>& actions) {
  std::vector<std::vector<host::Action>> pieces(1);
  for (const auto& action : actions) {
    pieces.back().push_back(action);
    const bool queued = action.kind == host::Action::Kind::Answer ||
                        action.kind == host::Action::Kind::File ||
                        action.kind == host::Action::Kind::Form;
    if (!queued) pieces.emplace_back();
  }
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

struct Play {
  int writes = 0;   // the hive's rewrites in the whole play
  int most = 0;     // the most that one line of the scenario made
  int writing = 0;  // the lines that wrote at all
};

// Registers the add-in and plays the demo on a fresh copy of the samples in `folder`, as the
// program does: in a process of its own, whose window system, IDE and add-in start afresh.
Play PlayDemo(const fs::path& folder, const std::vector<std::vector<host::Action>>& pieces,
              bool each) {
  const fs::path hive = folder / "registry.reg";
  fs::remove_all(folder / "demo");
  fs::remove(hive);
  fs::copy(fs::path(BREVANTO_SOURCE_DIR) / "samples", folder / "demo", fs::copy_options::recursive);
  reg::UseHiveFile(hive.string());
  reg::WriteEachChange(each);
  vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  win::Clock::UseManualClock();
  testkit::FileRewrites rewrites(hive);
  std::ostringstream transcript;
  Play play;
  host::Player player(transcript, folder / "demo");
  for (const auto& piece : pieces) {
    try {
      player.Play(piece);
    } catch (const host::ScenarioError&) {
      std::fputs(transcript.str().c_str(), stderr);
      throw;
    }
    const int made = rewrites.Take();
    play.writes += made;
    play.most = std::max(play.most, made);
    play.writing += made > 0 ? 1 : 0;
  }
  player.Close();
  play.writes += rewrites.Take();
  return play;
}

// Arg: 1 writes every change at once, 0 the changes of each action together.
void BM_DemoHive(benchmark::State& state) {
  const bool each = state.range(0) != 0;
  const testkit::ScratchFolder scratch("brevanto-hive-bench");
  const fs::path& folder = scratch.Path();
  const auto pieces = Pieces(
      host::ParseScenario(ReadText(fs::path(BREVANTO_SOURCE_DIR) / "samples" / "demo.scenario")));
  Play play;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe[0]);
      const Play played = PlayDemo(folder, pieces, each);
      const bool told = ::write(pipe[1], &played, sizeof played) == sizeof played;
      ::_exit(told ? 0 : 1);
    }
    ::close(pipe[1]);
    const bool read = child > 0 && ::read(pipe[0], &play, sizeof play) == sizeof play;
    ::close(pipe[0]);
    int status = 0;
    rusage used{};
    if (child > 0) ::wait4(child, &status, 0, &used);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the play failed");
      return;
    }
    auto seconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    cpu += seconds(used.ru_utime) + seconds(used.ru_stime);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["hive_writes"] = play.writes;
  state.counters["most_writes_of_a_line"] = play.most;
  state.counters["lines_that_write"] = play.writing;
  state.counters["lines"] = static_cast<double>(pieces.size());
  state.counters["hive_KB"] = static_cast<double>(fs::file_size(folder / "registry.reg")) / 1024.0;
  state.counters["play_cpu_ms"] = cpu * 1e3 / n;
  state.counters["play_wall_ms"] = wall * 1e3 / n;
}
BENCHMARK(BM_DemoHive)->ArgName("each")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
