#pragma once
// The program as the checks start it: a process of its own in a folder of the check's, with a
// registry of that folder's own, and what it printed and the status it ended with. For the
// checks of the host only (BREVANTO_PROGRAM names the program they were built with,
// BREVANTO_SAMPLES the samples' folder).

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace brevanto::testing {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// The text quoted for the shell, whatever it holds.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the program in `folder` with the registry "registry.reg" there, and `environment`
// ("NAME=value ...") besides; what it printed goes through program.out and program.err there.
inline Ran RunProgram(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      const std::string& environment = "") {
  std::string command = "cd " + Quoted(folder.string()) + " && BREVANTO_REGISTRY=registry.reg " +
                        environment + " " + Quoted(BREVANTO_PROGRAM);
  for (const auto& arg : args) command += " " + Quoted(arg);
  command += " >program.out 2>program.err";
  const int status = std::system(command.c_str());
  Ran ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.out = testkit::ReadFile(folder / "program.out");
  ran.err = testkit::ReadFile(folder / "program.err");
  return ran;
}

// A fresh copy of the samples in `folder`, with the add-in registered in the folder's registry.
inline Ran CopySamplesAndRegister(const std::filesystem::path& folder) {
  std::filesystem::copy(BREVANTO_SAMPLES, folder, std::filesystem::copy_options::recursive);
  return RunProgram(folder, {"register"});
}

}  // namespace brevanto::testing
