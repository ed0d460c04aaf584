/*
 * Provides the system services: the add-in folder, GUIDs, host and user names, the version query,
 * shell, help and event requests, and process creation. One mutex guards the shared state, which
 * is the cached folder, the journal and the hand-off flag. Shell, help and event requests are
 * first recorded in the journal and reach the desktop only while the hand-off flag is on.
 * CreateProcess records each start and always spawns. Programs start through posix_spawn from an
 * argument vector, and children nobody waits for are reaped on a detached thread.
 */
#include "platform/system/services.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

extern char** environ;

namespace sys {

namespace {

// Guards gAppPath, gAppPathSet, gJournal and gHandoff.
std::mutex gMutex;
std::string gAppPath;
// Tells "never set" apart from any folder, so AppPath reads the program folder only once, and
// never if SetAppPath came first.
bool gAppPathSet = false;
std::vector<JournalEntry> gJournal;
bool gHandoff = false;

void Record(std::string action, std::string target, std::string detail) {
  std::lock_guard lock(gMutex);
  gJournal.push_back({std::move(action), std::move(target), std::move(detail)});
}

std::string ProgramFolder() {
  char buf[4096];
  // readlink does not terminate the buffer, so the string is built from the returned length n; on
  // failure the folder falls back to ".".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.find_last_of('/');
  // "/opt/app/bin" gives "/opt/app", while a program at the root ("/prog", slash at 0) gives "/"
  // rather than "".
  return slash == 0 ? "/" : exe.substr(0, slash);
}

// Reaps a child that nobody waits for, so it leaves no zombie behind.
void ReapLater(pid_t pid) {
  // Retries waitpid only while a signal interrupts it; the thread is detached, so the caller never
  // blocks on the child.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Starts a program without a shell; errno-style result (0 on success).
int Spawn(const std::vector<std::string>& argv, std::string_view directory, pid_t* pid) {
  std::vector<char*> args;
  // posix_spawn takes non-const char pointers; they point into argv, which outlives the spawn
  // call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir = NativePath(directory);
  // The chdir runs in the child before exec; an empty directory leaves the child in the caller's
  // working folder.
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // A name without '/' is searched on PATH, while one with '/' is used as the path. Both calls
  // return an errno value rather than -1.
  int rc = argv[0].find('/') == std::string::npos
               ? ::posix_spawnp(pid, args[0], &actions, nullptr, args.data(), environ)
               : ::posix_spawn(pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

// Reports only whether the program started; its exit status is never seen.
bool HandToDesktop(const std::vector<std::string>& argv, std::string_view directory = {}) {
  pid_t pid;
  if (Spawn(argv, directory, &pid) != 0) return false;
  ReapLater(pid);
  return true;
}

bool IsLink(std::string_view target) {
  // "scheme:rest" with a scheme of two letters or more ("C:" is a drive, not a scheme).
  size_t colon = target.find(':');
  // "C:\x" has its colon at 1 and is no link; "mailto:a@b" has it at 6 and goes on to the
  // character check.
  if (colon == std::string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = target[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
      return false;
  }
  // The scheme must start with a letter, so "1ab:x" is not a link.
  return std::isalpha(static_cast<unsigned char>(target[0]));
}

}  // namespace

std::string AppPath() {
  std::lock_guard lock(gMutex);
  if (!gAppPathSet) {
    gAppPath = ProgramFolder();
    gAppPathSet = true;
  }
  return gAppPath;
}

void SetAppPath(std::string_view folder) {
  // "/opt/brevanto\" becomes "/opt/brevanto/" and then "/opt/brevanto"; a lone "/" is kept.
  std::string p = NativePath(folder);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::lock_guard lock(gMutex);
  gAppPath = p;
  gAppPathSet = true;
}

std::string NewGuid() {
  unsigned char b[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked, so the loop continues until all 16 arrive,
  // retrying on EINTR and stopping on any other failure.
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // When getrandom came up short, all 16 bytes are overwritten from random_device, not just the
  // missing ones.
  if (got < sizeof b) {
    std::random_device rd;
    for (auto& c : b) c = static_cast<unsigned char>(rd());
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
  // Doubled braces print literal ones; the 16 bytes become 8-4-4-4-12 hex groups, 38 characters in
  // all.
  return fmt::format(
      "{{{:02X}{:02X}{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}"
      "{:02X}{:02X}}}",
      b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
      b[15]);
}

std::string ComputerName() {
  char buf[256] = {};
  // Passing one byte less than the zeroed buffer keeps the name terminated even when it is
  // truncated.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

std::string UserName() {
  // Takes the effective user's account entry first, then USER, then "".
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  if (const char* u = std::getenv("USER"); u) return u;
  return {};
}

bool GetVersionEx(OsVersionInfo* info) {
  if (!info || (info->osVersionInfoSize != kOsVersionInfoSize &&
                info->osVersionInfoSize != kOsVersionInfoExSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  utsname u{};
  ::uname(&u);
  unsigned major = 0, minor = 0, build = 0;
  // "6.8.12-arch1" gives 6, 8 and 12; "5.15" leaves the build at 0, because scanning stops at the
  // first part that is missing.
  std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
  info->majorVersion = major;
  info->minorVersion = minor;
  info->buildNumber = build;
  // Set to the NT family whatever the kernel is.
  info->platformId = VER_PLATFORM_WIN32_NT;
  info->csdVersion = fmt::format("{} {}", u.sysname, u.release);
  return true;
}

std::vector<JournalEntry> Journal() {
  std::lock_guard lock(gMutex);
  // Returns a copy, so callers read it without holding the lock.
  return gJournal;
}

void ClearJournal() {
  std::lock_guard lock(gMutex);
  gJournal.clear();
}

void SetDesktopHandoff(bool on) {
  std::lock_guard lock(gMutex);
  gHandoff = on;
}

bool DesktopHandoff() {
  std::lock_guard lock(gMutex);
  return gHandoff;
}

std::string UrlEscape(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Unreserved characters per RFC 3986 stay as they are. Bytes of 0x80 and above are encoded, so
    // "é" (C3 A9) becomes "%C3%A9"; keep "/" leaves slashes unencoded.
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || keep.find(c) != std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += fmt::format("%{:02X}", byte);
    }
  }
  return out;
}

int ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                 std::string_view directory, int showCmd) {
  (void)showCmd;
  std::string v = verb.empty() ? "open" : std::string(verb);
  std::string target(file);
  // Recorded before any check, so requests that fail appear in the journal too.
  Record(v, target, std::string(parameters));
  if (target.empty()) return SE_ERR_FNF;
  bool link = IsLink(target);
  std::string native = link ? target : NativePath(target);
  struct stat st;
  bool isFile = false;
  if (!link) {
    if (::stat(native.c_str(), &st) != 0) {
      // For ".../nofolder/missing.txt" the parent is ".../nofolder"; if that is absent the result
      // is SE_ERR_PNF. A name without a slash has an empty parent and gives SE_ERR_FNF.
      std::string parent = native.substr(
          0, native.find_last_of('/') == std::string::npos ? 0 : native.find_last_of('/'));
      struct stat ps;
      return parent.empty() || ::stat(parent.c_str(), &ps) == 0 ? SE_ERR_FNF : SE_ERR_PNF;
    }
    isFile = S_ISREG(st.st_mode);
    if (v == "explore" && !S_ISDIR(st.st_mode)) return SE_ERR_FNF;
  }
  // Without hand-off, every request that passed the checks reports success once recorded.
  if (!DesktopHandoff()) return kShellSuccess;
  // st is read only when isFile is true, which only happens after a successful stat of a path that
  // is not a link.
  if (v == "open" && isFile && (st.st_mode & S_IXUSR)) {
    std::vector<std::string> argv{native};
    for (auto& a : SplitCommandLine(parameters)) argv.push_back(std::move(a));
    return HandToDesktop(argv, directory) ? kShellSuccess : SE_ERR_ACCESSDENIED;
  }
  // Everything else that is opened or explored, links included, goes to xdg-open.
  if (v == "open" || v == "explore")
    return HandToDesktop({"xdg-open", native}) ? kShellSuccess : SE_ERR_NOASSOC;
  // The desktop has no property sheets or other verbs to hand to: the journal keeps them.
  return kShellSuccess;
}

void ShowHelpTopic(std::string_view helpFile, std::string_view topic) {
  Record("help", std::string(helpFile), std::string(topic));
  if (DesktopHandoff()) HandToDesktop({"xdg-open", NativePath(helpFile)});
}

void ReportEvent(std::string_view source, EventType type, DWORD eventId, std::string_view text) {
  const char* kind = type == EventType::Error     ? "error"
                     : type == EventType::Warning ? "warning"
                                                  : "information";
  // For example, Error, id 0 and "Error: 5" give the detail "error 0: Error: 5".
  Record("event", std::string(source), fmt::format("{} {}: {}", kind, eventId, text));
  if (!DesktopHandoff()) return;
  int priority = type == EventType::Error     ? LOG_ERR
                 : type == EventType::Warning ? LOG_WARNING
                                              : LOG_INFO;
  std::string ident(source);
  ::openlog(ident.c_str(), LOG_PID, LOG_USER);
  ::syslog(priority, "%.*s", static_cast<int>(text.size()), text.data());
  ::closelog();
}

// 2n backslashes before a quote give n backslashes, and the quote toggles grouping; 2n+1 give n
// backslashes and a literal quote. Backslashes elsewhere are kept. For example, x\\"y z" splits to
// x\y z, and "" gives one empty argument.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

bool CreateProcess(const std::vector<std::string>& argv, std::string_view directory, bool wait,
                   int* exitCode) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Works on a copy, so argv[0] can be converted without changing the caller's vector.
  std::vector<std::string> args = argv;
  args[0] = NativePath(args[0]);
  if (!directory.empty()) {
    struct stat st;
    // Checked before spawning, so a missing folder gives ERROR_DIRECTORY rather than a spawn
    // error.
    if (::stat(NativePath(directory).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return false;
    }
  }
  std::string detail;
  // Arguments after the program are joined with single spaces.
  for (size_t i = 1; i < args.size(); ++i) detail += (i > 1 ? " " : "") + args[i];
  Record("process", args[0], detail);
  pid_t pid;
  int rc = Spawn(args, directory, &pid);
  if (rc != 0) {
    SetLastError(rc == ENOENT   ? ERROR_FILE_NOT_FOUND
                 : rc == EACCES ? ERROR_ACCESS_DENIED
                                : ERROR_GEN_FAILURE);
    return false;
  }
  if (!wait) {
    ReapLater(pid);
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      SetLastError(ERROR_GEN_FAILURE);
      return false;
    }
  }
  // A child killed by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace sys
