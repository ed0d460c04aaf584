// road: the whole road as a person runs it. Each step is a fresh `brevanto run` process on a
// generated project (of about 70 KB a file, accented letters in some comments and strings, in
// Windows-1252) at rest on the disk (written and synced before the step starts): open the
// project, connect the add-in, format (or insert error handlers, or remove them) and save; and
// open and save the project into a new folder, every file written. Beside them, in the same
// rounds, the references: `cp -r` of the project; durable_copy, a copy of the same files that
// survives a power cut as a save must (each written to a temporary file, flushed and renamed,
// the folder flushed); and naive_indent, a one-pass re-indenter that reads, re-indents and
// writes back every file. Each figure is the operating system's account of the finished
// process: wall time, processor time (user and system) and peak resident memory.
//
//   road [--brevanto BIN]... [--sizes 10,50] [--runs 5] [--linear] [--steps format,...]
//        [--scratch DIR]
//
// BIN is a build's bin folder (brevanto, libbrevanto.so); by default the folder of this
// program, whose references (durable_copy, naive_indent) every run uses. Two --brevanto take
// two builds in turn, step by step, for a before and after in one run. --linear takes the
// project at 1x, 2x, 4x and 8x of 5 MB and one module of 40,000 procedures, and prints each
// step's wall and processor seconds per MB of code against the smallest project's.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/road_project.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
  double wall = 0;
  double cpu = 0;
  double peakMB = 0;
};

struct Build {
  std::string label;  // A, B
  fs::path bin;
  fs::path registry;
};

// Runs a program with its output thrown away (what it says on standard error is kept in `log`)
// and waits for it; stops the benchmark when it fails.
Sample RunProcess(const std::vector<std::string>& argv, const fs::path& log,
                  const std::string& registry = {}) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("road: fork");
    std::exit(1);
  }
  if (pid == 0) {
    const int out = ::open("/dev/null", O_WRONLY);
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    if (!registry.empty()) ::setenv("BREVANTO_REGISTRY", registry.c_str(), 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) {
    std::perror("road: wait4");
    std::exit(1);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "road: " << argv[0] << " failed (status " << status << "); its errors:\n";
    std::ifstream in(log);
    std::cerr << in.rdbuf() << "\n";
    std::exit(1);
  }
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Flushes what was written in the scratch folder's file system, so that the next step meets its
// files at rest on the disk.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

void Fresh(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
  SyncFolder(to);
}

size_t FolderBytes(const fs::path& folder) {
  size_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

std::string LoadNow() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The scripts of the steps, each run from the scratch folder on the project in work/.
const std::map<std::string, std::string>& Scripts() {
  static const std::string open = "open work/Road.vbp\n";
  static const std::map<std::string, std::string> scripts = {
      {"format", open + "connect\n" + road::kFormatScript + "save\n"},
      {"insert", open + "connect\n" + road::InsertScript(true) + "save\n"},
      {"remove", open + "connect\n" + road::kRemoveScript + "save\n"},
      {"open+save", open + "save saved\n"},
  };
  return scripts;
}

// The steps measured; --steps takes fewer.
std::vector<std::string> kSteps = {"format", "insert", "remove", "open+save"};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
  std::vector<Sample> runs;
  double Wall() const { return Median(Pick(&Sample::wall)); }
  double Cpu() const { return Median(Pick(&Sample::cpu)); }
  double Peak() const { return Median(Pick(&Sample::peakMB)); }
  std::vector<double> Pick(double Sample::*field) const {
    std::vector<double> v;
    for (const auto& s : runs) v.push_back(s.*field);
    return v;
  }
  std::string Range(double Sample::*field) const {
    auto v = Pick(field);
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", Median(v), *lo, *hi);
    return text;
  }
};

// Median of the ratios of runs taken in the same round.
double PairedRatio(const Figures& a, const Figures& b, double Sample::*field) {
  std::vector<double> r;
  for (size_t i = 0; i < std::min(a.runs.size(), b.runs.size()); ++i)
    r.push_back(a.runs[i].*field / b.runs[i].*field);
  return Median(r);
}

class Road {
 public:
  Road(std::vector<Build> builds, fs::path scratch)
      : mBuilds(std::move(builds)), mScratch(scratch) {
    for (auto& b : mBuilds) {
      b.registry = mScratch / ("registry-" + b.label + ".reg");
      RunProcess({(b.bin / "brevanto").string(), "register"}, mScratch / "log.txt",
                 b.registry.string());
    }
    for (const auto& [step, script] : Scripts())
      WriteFile(mScratch / (Slug(step) + ".scenario"), script);
  }

  // One project: generated, its error handlers inserted once for the removal, then the rounds.
  // Returns each step's figures by build label and step ("A format", "cp -r", ...).
  std::map<std::string, Figures> Measure(const road::ProjectShape& shape, int runs,
                                         size_t* codeBytes, size_t* diskBytes,
                                         std::map<std::string, double>* floorMB) {
    const fs::path pristine = mScratch / "pristine";
    const fs::path inserted = mScratch / "inserted";
    fs::remove_all(pristine);
    *codeBytes = road::WriteProject(pristine, shape);
    *diskBytes = FolderBytes(pristine);
    if (std::find(kSteps.begin(), kSteps.end(), "remove") != kSteps.end()) {
      Fresh(pristine, Work());
      Step(mBuilds.front(), "insert");
      fs::remove_all(inserted);
      fs::rename(Work(), inserted);
      SyncFolder(inserted);
    }

    // The process's floor: each step's peak on a project of one small module.
    const fs::path small = mScratch / "small";
    fs::remove_all(small);
    road::WriteProject(small, {24 << 10, 1, 0, true});
    for (const auto& b : mBuilds)
      for (const auto& step : kSteps) {
        std::vector<double> peaks;
        for (int i = 0; i < 3; ++i) {
          Fresh(small, Work());
          peaks.push_back(Step(b, step).peakMB);
          fs::remove_all(mScratch / "saved");
        }
        (*floorMB)[b.label + " " + step] = Median(peaks);
      }

    std::map<std::string, Figures> figures;
    for (int round = 0; round < runs; ++round) {
      Fresh(pristine, Work());
      figures["cp -r"].runs.push_back(
          RunProcess({"cp", "-r", Work().string(), (mScratch / "copy").string()}, Log()));
      fs::remove_all(mScratch / "copy");
      Fresh(pristine, Work());
      figures["durable"].runs.push_back(RunProcess(
          {Beside("durable_copy"), Work().string(), (mScratch / "copy").string()}, Log()));
      fs::remove_all(mScratch / "copy");
      Fresh(pristine, Work());
      figures["naive"].runs.push_back(RunProcess({Beside("naive_indent"), Work().string()}, Log()));
      for (const auto& step : kSteps)
        for (const auto& b : mBuilds) {
          Fresh(step == "remove" ? inserted : pristine, Work());
          figures[b.label + " " + step].runs.push_back(Step(b, step));
          fs::remove_all(mScratch / "saved");
        }
    }
    return figures;
  }

 private:
  static std::string Slug(const std::string& step) {
    return step == "open+save" ? "open-save" : step;
  }
  // A reference program built beside this one.
  static std::string Beside(const std::string& program) {
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path() / program).string();
  }
  fs::path Work() const { return mScratch / "work"; }
  fs::path Log() const { return mScratch / "log.txt"; }

  Sample Step(const Build& b, const std::string& step) {
    return RunProcess(
        {(b.bin / "brevanto").string(), "run", (mScratch / (Slug(step) + ".scenario")).string()},
        Log(), b.registry.string());
  }

  std::vector<Build> mBuilds;
  fs::path mScratch;
};

void PrintProject(const std::vector<Build>& builds, const std::map<std::string, Figures>& f,
                  size_t code, size_t disk, const std::map<std::string, double>& floorMB) {
  const double codeMB = static_cast<double>(code) / 1e6;
  std::printf("%.1f MB of code (%.1f MB of files), %zu runs of each, in turn\n", codeMB,
              static_cast<double>(disk) / 1e6, f.at("cp -r").runs.size());
  std::printf("  %-16s %-22s %-22s %8s   %s\n", "", "wall s", "cpu s", "peak MB", "ratios");
  auto row = [&](const std::string& name, const Figures& x) {
    std::printf("  %-16s %-22s %-22s %8.1f", name.c_str(), x.Range(&Sample::wall).c_str(),
                x.Range(&Sample::cpu).c_str(), x.Peak());
  };
  row("cp -r", f.at("cp -r"));
  std::printf("\n");
  row("durable_copy", f.at("durable"));
  std::printf("   wall/cp %.2f\n", PairedRatio(f.at("durable"), f.at("cp -r"), &Sample::wall));
  row("naive_indent", f.at("naive"));
  std::printf("   wall/cp %.2f\n", PairedRatio(f.at("naive"), f.at("cp -r"), &Sample::wall));
  for (const auto& step : kSteps)
    for (const auto& b : builds) {
      const Figures& x = f.at(b.label + " " + step);
      row(b.label + " " + step, x);
      const double floor = floorMB.at(b.label + " " + step);
      if (step == "open+save") {
        std::printf("   wall/cp %.2f  cpu/cp %.2f  wall/durable %.2f",
                    PairedRatio(x, f.at("cp -r"), &Sample::wall),
                    PairedRatio(x, f.at("cp -r"), &Sample::cpu),
                    PairedRatio(x, f.at("durable"), &Sample::wall));
      } else {
        std::printf("   wall/naive %.2f  cpu/naive %.2f",
                    PairedRatio(x, f.at("naive"), &Sample::wall),
                    PairedRatio(x, f.at("naive"), &Sample::cpu));
      }
      std::printf("  (peak-floor)/code %.2f", (x.Peak() - floor) * 1.048576 / codeMB);
      if (&b != &builds.front()) {
        const Figures& a = f.at(builds.front().label + " " + step);
        std::printf("  %s/%s wall %.2f cpu %.2f", b.label.c_str(), builds.front().label.c_str(),
                    PairedRatio(x, a, &Sample::wall), PairedRatio(x, a, &Sample::cpu));
      }
      std::printf("\n");
    }
  std::printf("  floor (peak on a project of one module of 24 KB):");
  for (const auto& [key, mb] : floorMB) std::printf(" %s %.1f MB;", key.c_str(), mb);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The whole road of a person's project, a fresh process per step"};
  std::vector<std::string> bins;
  std::string sizes = "10,50";
  int runs = 5;
  bool linear = false;
  std::string scratch = fs::temp_directory_path().string();
  app.add_option("--brevanto", bins, "A build's bin folder; twice to compare two builds");
  app.add_option("--sizes", sizes, "MB of code of each project, comma-separated");
  app.add_option("--runs", runs, "Runs of each step and reference, in turn")
      ->check(CLI::Range(1, 50));
  app.add_flag("--linear", linear, "1x, 2x, 4x, 8x of 5 MB and one module of 40,000 procedures");
  app.add_option("--scratch", scratch, "Where the projects are written");
  app.add_option("--steps", kSteps, "The steps, of format, insert, remove and open+save")
      ->delimiter(',')
      ->check(CLI::IsMember({"format", "insert", "remove", "open+save"}));
  CLI11_PARSE(app, argc, argv);

  std::error_code ec;
  if (bins.empty()) bins.push_back(fs::read_symlink("/proc/self/exe", ec).parent_path().string());
  if (bins.size() > 2) {
    std::cerr << "road: at most two builds\n";
    return 2;
  }
  std::vector<Build> builds;
  for (size_t i = 0; i < bins.size(); ++i) {
    fs::path bin = fs::absolute(bins[i]);
    if (!fs::exists(bin / "brevanto")) {
      std::cerr << "road: no brevanto in " << bin << "\n";
      return 2;
    }
    builds.push_back({std::string(1, static_cast<char>('A' + i)), bin, {}});
    std::printf("%s: %s\n", builds.back().label.c_str(), bin.c_str());
  }
  std::string folder = (fs::path(scratch) / "brevanto-road-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("road: scratch folder");
    return 1;
  }
  Road road(builds, folder);

  // About 70 KB a file, as in real projects: a larger project has more files.
  constexpr size_t kFileBytes = 70 << 10;
  std::vector<std::pair<std::string, road::ProjectShape>> shapes;
  if (linear) {
    for (int x : {1, 2, 4, 8}) {
      const size_t bytes = static_cast<size_t>(x) * (5u << 20);
      shapes.push_back(
          {std::to_string(x) + "x", {bytes, static_cast<int>(bytes / kFileBytes), 0, true}});
    }
    shapes.push_back({"40k", {0, 1, 40000, true}});
  } else {
    std::stringstream list(sizes);
    for (std::string mb; std::getline(list, mb, ',');) {
      const size_t bytes = static_cast<size_t>(std::stod(mb) * (1 << 20));
      shapes.push_back(
          {mb + " MB", {bytes, std::max(1, static_cast<int>(bytes / kFileBytes)), 0, true}});
    }
  }
  // Wall and processor seconds per MB of code of each step, by project, for the linearity table.
  std::vector<std::map<std::string, std::pair<double, double>>> perMB;
  for (const auto& [name, shape] : shapes) {
    std::printf("\n== %s: load %s at the start",
                name == "40k" ? "one module of 40,000 procedures" : name.c_str(),
                LoadNow().c_str());
    std::fflush(stdout);
    size_t code = 0, disk = 0;
    std::map<std::string, double> floorMB;
    auto figures = road.Measure(shape, linear ? std::min(runs, 3) : runs, &code, &disk, &floorMB);
    std::printf(", %s at the end\n", LoadNow().c_str());
    PrintProject(builds, figures, code, disk, floorMB);
    std::map<std::string, std::pair<double, double>> rates;
    const double codeMB = static_cast<double>(code) / 1e6;
    for (const auto& [key, f] : figures) rates[key] = {f.Wall() / codeMB, f.Cpu() / codeMB};
    perMB.push_back(rates);
    std::fflush(stdout);
  }
  if (linear) {
    for (const bool cpu : {false, true}) {
      std::printf("\n%s seconds per MB of code, and against the 1x project\n",
                  cpu ? "processor" : "wall");
      for (const auto& [key, first] : perMB.front()) {
        const auto pick = [cpu](const std::pair<double, double>& r) {
          return cpu ? r.second : r.first;
        };
        std::printf("  %-16s", key.c_str());
        for (size_t i = 0; i < shapes.size(); ++i)
          std::printf("  %s %.4f (%.2fx)", shapes[i].first.c_str(), pick(perMB[i].at(key)),
                      pick(perMB[i].at(key)) / pick(first));
        std::printf("\n");
      }
    }
  }
  fs::remove_all(folder);
  return 0;
}
