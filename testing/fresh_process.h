#pragma once
// A check that must run in a process of its own (a heap policy set once per process, a writer
// killed in the middle of its work): the check program starts itself again on that one check,
// which is disabled so that it never runs on its own, and tells it what to do through one
// environment variable.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace testkit {

// Starts this check program on the disabled check `check` ("Suite.DISABLED_Name") with the
// environment of this one and `variable` set to `value`, its output thrown away. A `descriptor`
// other than -1 is handed to it as its descriptor `as`. The process id, -1 when it did not start.
inline pid_t StartCheckInFreshProcess(std::string_view check, std::string_view variable,
                                      std::string_view value, int descriptor = -1, int as = -1) {
  const std::string assignment = std::string(variable) + "=";
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with(assignment)) variables.emplace_back(*e);
  variables.push_back(assignment + std::string(value));
  std::vector<char*> env;
  for (auto& v : variables) env.push_back(v.data());
  env.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=" + std::string(check);
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (descriptor != -1) posix_spawn_file_actions_adddup2(&actions, descriptor, as);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace testkit
