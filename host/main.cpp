// brevanto: the IDE with the add-in, for a person at a terminal.
//
//   brevanto register          enters the add-in library beside this program in the registry
//   brevanto unregister        removes it again
//   brevanto run SCRIPT        plays a scenario script ("-" reads standard input)

#include <malloc.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "addin/identity.h"
#include "host/player.h"
#include "host/scenario.h"
#include "platform/registry/registry.h"
#include "platform/vb/error.h"
#include "platform/vbide/addin_manager.h"

namespace {

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

std::string LibraryPath() {
  return (ProgramFolder() / "libbrevanto.so").string();
}

int Register(bool doRegister) {
  std::string library = LibraryPath();
  try {
    if (doRegister) {
      vbide::RegisterServer(library);
      std::cout << "registered " << brevanto::kConnectProgId << " (\""
                << brevanto::kAddInFriendlyName << "\") served by " << library << "\n";
    } else {
      vbide::UnregisterServer(library);
      std::cout << "unregistered " << brevanto::kConnectProgId << "\n";
    }
    std::cout << "registry: " << reg::HiveFile() << "\n";
    return 0;
  } catch (const vb::Error& e) {
    std::cerr << "brevanto: " << e.Description() << "\n";
    return 1;
  }
}

int Run(const std::string& script) {
  std::string text;
  std::filesystem::path base = std::filesystem::current_path();
  std::string name = script;
  if (script == "-") {
    name = "<stdin>";
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(script, std::ios::binary);
    if (!in) {
      std::cerr << "brevanto: cannot read the script " << script << "\n";
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    base = std::filesystem::absolute(script).parent_path();
  }
  std::vector<host::Action> actions;
  try {
    actions = host::ParseScenario(text);
  } catch (const host::ScenarioError& e) {
    std::cerr << name << ":" << e.Line() << ": " << e.Reason() << "\n";
    return 2;
  }
  host::Player player(std::cout, base);
  try {
    player.Play(actions);
  } catch (const host::ScenarioError& e) {
    std::cerr << name << ":" << e.Line() << ": " << e.Reason() << "\n";
    player.Close();
    return 1;
  }
  return player.Close() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Brevanto: the VB6 IDE stand-in with the Brevanto add-in"};
  app.require_subcommand(1);
  auto* registerCommand =
      app.add_subcommand("register", "Enter the add-in in the registry and the IDE's add-in list");
  auto* unregisterCommand = app.add_subcommand("unregister", "Remove the add-in from the registry");
  std::string script;
  auto* runCommand = app.add_subcommand("run", "Play a scenario script");
  runCommand->add_option("SCRIPT", script, "The scenario script, - for standard input")->required();
  CLI11_PARSE(app, argc, argv);

#ifdef M_MMAP_THRESHOLD
  // A component's text is one block: a large one (above 128 KB, a module of a few thousand
  // lines) would get a mapping of its own, so that every such file read, saved or rewritten
  // maps fresh pages and gives them back, each unmapping stopping the processors of the open's
  // and save's helper threads. The heap keeps blocks up to 1 MB for the next file instead; a
  // larger text still gets a mapping, so that the old copies of a large module's text go back
  // as it grows.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif

  reg::UseHiveFile(reg::DefaultHiveFile());
  if (!reg::LastHiveProblem().empty()) std::cerr << "brevanto: " << reg::LastHiveProblem() << "\n";

  if (*registerCommand) return Register(true);
  if (*unregisterCommand) return Register(false);
  if (*runCommand) return Run(script);
  return 2;
}
