// brevanto: the IDE with the add-in, for a person at a terminal.
//
//   brevanto register          enters the add-in library beside this program in the registry
//   brevanto unregister        removes it again
//   brevanto run SCRIPT        plays a scenario script ("-" reads standard input)
//   brevanto --version         the program's version
//
// Exit status: 0 when everything was done, 1 when an action of the scenario could not be carried
// out (or the add-in failed as the IDE closed, or the registry could not be written), 2 for a
// command line or a script that cannot be used as it stands.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "addin/identity.h"
#include "host/player.h"
#include "host/scenario.h"
#include "platform/registry/registry.h"
#include "platform/system/memory.h"
#include "platform/system/write_batch.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/addin_manager.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

std::string LibraryPath() {
  return (ProgramFolder() / "libbrevanto.so").string();
}

int Register(bool doRegister) {
  std::string library = LibraryPath();
  try {
    // The entries of the add-in go into the hive in one write.
    reg::ChangeGroup entries;
    if (doRegister)
      vbide::RegisterServer(library);
    else
      vbide::UnregisterServer(library);
    if (entries.End() != reg::ERROR_SUCCESS) {
      std::cerr << "brevanto: " << reg::LastHiveProblem() << "\n";
      return kFailed;
    }
    if (doRegister) {
      std::cout << "registered " << brevanto::kConnectProgId << " (\""
                << brevanto::kAddInFriendlyName << "\") served by " << library << "\n";
    } else {
      std::cout << "unregistered " << brevanto::kConnectProgId << "\n";
    }
    std::cout << "registry: " << reg::HiveFile() << "\n";
    return 0;
  } catch (const vb::Error& e) {
    std::cerr << "brevanto: " << e.Description() << "\n";
    return kFailed;
  }
}

// What VB6 itself reads: a project, a group or a component is no scenario.
bool IsVbFile(const std::filesystem::path& path, const std::string& text) {
  static const char* const kExtensions[] = {".vbp", ".vbg", ".bas", ".cls", ".frm",
                                            ".frx", ".ctl", ".pag", ".dob", ".dsr"};
  const std::string extension = vb::LCase(path.extension().string());
  for (const char* known : kExtensions)
    if (extension == known) return true;
  return text.rfind("Type=", 0) == 0 || text.rfind("VBGROUP", 0) == 0 ||
         text.rfind("VERSION ", 0) == 0 || text.rfind("Attribute VB_Name", 0) == 0;
}

// The script's text, or the reason it cannot be had.
bool ReadScript(const std::string& script, std::string& text, std::string& problem) {
  std::error_code ec;
  if (std::filesystem::is_directory(script, ec)) {
    problem = fmt::format("{} is a folder, not a scenario script", script);
    std::vector<std::string> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(script, ec))
      if (entry.path().extension() == ".scenario") scripts.push_back(entry.path().string());
    std::sort(scripts.begin(), scripts.end());
    if (!scripts.empty()) problem += "; it holds " + vb::Join(scripts, ", ");
    return false;
  }
  std::FILE* file = std::fopen(script.c_str(), "rb");
  if (!file) {
    problem = fmt::format("cannot read the script {}: {}", script, std::strerror(errno));
    return false;
  }
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    problem = fmt::format("cannot read the script {}: {}", script, std::strerror(error));
    return false;
  }
  if (IsVbFile(script, text)) {
    problem = fmt::format(
        "{} is a VB6 file, not a scenario script: write a script whose first line is "
        "\"open {}\" and run that",
        script, std::filesystem::absolute(script).string());
    return false;
  }
  return true;
}

int Run(const std::string& script) {
  std::string text;
  // Paths in a script are taken from its folder, and those of standard input from the current
  // one, which another program may have removed meanwhile.
  std::error_code gone;
  std::filesystem::path base = std::filesystem::current_path(gone);
  if (gone && (script == "-" || std::filesystem::path(script).is_relative())) {
    std::cerr << "brevanto: the folder the program was started in is no longer there: change to "
                 "one that is (cd) and run again, or name the script by its whole path\n";
    return kUsage;
  }
  std::string name = script;
  if (script == "-") {
    name = "<stdin>";
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::string problem;
    if (!ReadScript(script, text, problem)) {
      std::cerr << "brevanto: " << problem << "\n";
      return kUsage;
    }
    base = std::filesystem::absolute(script).parent_path();
  }
  std::vector<host::Action> actions;
  try {
    actions = host::ParseScenario(text);
  } catch (const host::ScenarioError& e) {
    std::cerr << name << ":" << e.Line() << ": " << e.Reason() << "\n";
    return kUsage;
  }
  host::Player player(std::cout, base);
  // What failed as the IDE closed, on standard error too, where a failed run is looked into.
  auto close = [&] {
    const auto problems = player.Close();
    for (const auto& problem : problems)
      std::cerr << name << ": as the IDE closed: " << problem << "\n";
    return problems.empty();
  };
  try {
    player.Play(actions);
  } catch (const host::ScenarioError& e) {
    std::cerr << name << ":" << e.Line() << ": " << e.Reason() << "\n";
    // A save interrupted (Ctrl-C) has said what it did: the program ends as the interrupt would
    // have ended it.
    std::cout.flush();
    std::cerr.flush();
    sys::EndIfInterrupted();
    close();
    return kFailed;
  }
  return close() ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Brevanto: the VB6 IDE stand-in with the Brevanto add-in"};
  app.set_version_flag("--version", "brevanto " BREVANTO_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Settings live in the registry file that BREVANTO_REGISTRY names, else in "
      "$XDG_CONFIG_HOME/brevanto/registry.reg, else in ~/.config/brevanto/registry.reg.\n"
      "Exit status: 0 done; 1 an action of the scenario could not be carried out (the script's "
      "line and the reason are on standard error), the add-in failed as the IDE closed, or the "
      "registry could not be written; 2 a command line or a script that cannot be used.");
  auto* registerCommand =
      app.add_subcommand("register", "Enter the add-in in the registry and the IDE's add-in list");
  auto* unregisterCommand = app.add_subcommand("unregister", "Remove the add-in from the registry");
  std::string script;
  auto* runCommand = app.add_subcommand("run", "Play a scenario script");
  runCommand->add_option("SCRIPT", script, "The scenario script, - for standard input")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::string first = argc > 1 ? argv[1] : "";
    // An option that is not there is named before anything else is said of the command line:
    // "--verison" alone would otherwise be reported as a missing subcommand.
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg.size() < 2 || arg[0] != '-' || arg == "-h" || arg == "--help" || arg == "--version")
        continue;
      std::cerr << "brevanto: unknown option \"" << arg
                << "\"; the options are --help and --version (brevanto --help)\n";
      return kUsage;
    }
    if (!first.empty() && first[0] != '-' && first != "register" && first != "unregister" &&
        first != "run") {
      std::cerr << "brevanto: unknown subcommand \"" << argv[1]
                << "\"; the subcommands are register, unregister and run (brevanto --help)\n";
    } else if (argc == 1) {
      std::cerr << "brevanto: a subcommand is required: register, unregister or run SCRIPT "
                   "(brevanto --help)\n";
    } else if (first == "run" && argc == 2) {
      std::cerr << "brevanto: run needs the scenario script to play: brevanto run SCRIPT, or "
                   "brevanto run - to read it from standard input\n";
    } else {
      std::cerr << "brevanto: " << e.what() << " (brevanto --help)\n";
    }
    return kUsage;
  }

  // Before the add-in starts its threads and loads a project.
  sys::SetUpHeapForProjects();

  reg::UseHiveFile(reg::DefaultHiveFile());
  if (!reg::LastHiveProblem().empty()) std::cerr << "brevanto: " << reg::LastHiveProblem() << "\n";

  if (*registerCommand) return Register(true);
  if (*unregisterCommand) return Register(false);
  if (*runCommand) return Run(script);
  return kUsage;
}
