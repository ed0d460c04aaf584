#pragma once
// System services: the add-in's folder, GUIDs, computer and user names, the version query,
// the shell (open, explore, links, property sheets), the help viewer, the application event
// log and process creation.
//
// Everything handed to the shell, the help viewer or the event log is written to an in-process
// journal that tests and the host's transcript read. It reaches the desktop (xdg-open, the
// system log) only once the host has switched the hand-off on; arguments are passed as an
// argument vector, never through a shell.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/files.h"

namespace sys {

// The add-in's own folder, without a trailing separator (as App.Path). The add-in library sets
// it when it loads; until then it is the folder of the running program.
std::string AppPath();
void SetAppPath(std::string_view folder);

// A new GUID in its 38-character registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hexadecimal.
std::string NewGuid();
std::string ComputerName();  // "" when unknown
std::string UserName();      // "" when unknown

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr DWORD kOsVersionInfoSize = 148;
inline constexpr DWORD kOsVersionInfoExSize = 156;
struct OsVersionInfo {
  DWORD osVersionInfoSize = kOsVersionInfoExSize;  // 148 or 156, as the caller's record
  DWORD majorVersion = 0;
  DWORD minorVersion = 0;
  DWORD buildNumber = 0;
  DWORD platformId = 0;
  std::string csdVersion;
};
// GetVersionEx: fails (false, ERROR_INVALID_PARAMETER) for a record size other than 148 or
// 156. This system belongs to the NT family.
bool GetVersionEx(OsVersionInfo* info);

// ---- Journal and hand-off ------------------------------------------------------------------

struct JournalEntry {
  std::string
      action;  // "open", "explore", "properties", the verb given, "help", "event", "process"
  std::string target;  // the file, folder, link, help file, event source or program
  std::string detail;  // parameters, help topic, event text or argument list
};
std::vector<JournalEntry> Journal();
void ClearJournal();
void SetDesktopHandoff(bool on);
bool DesktopHandoff();

// ---- Shell ---------------------------------------------------------------------------------

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// Shell failure codes (32 and below); success is above 32.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr int kShellSuccess = 42;

// ShellExecute: `verb` "" or "open" opens a file, folder or link (an executable file is run
// with `parameters` in `directory`), "explore" a folder, "properties" a file's property sheet.
// A file or folder that does not exist gives SE_ERR_FNF (SE_ERR_PNF when its folder is missing
// too); links ("scheme:...") are not checked. With the hand-off on, a desktop that cannot take
// the request gives SE_ERR_NOASSOC.
int ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                 std::string_view directory, int showCmd = SW_SHOWNORMAL);

// UrlEscape: percent-encoding of UTF-8 text for a link handed to ShellExecute. Every byte other
// than letters, digits and "-._~", and other than the characters of `keep`, becomes "%XX".
std::string UrlEscape(std::string_view text, std::string_view keep = {});

// The help viewer: shows `topic` of the help file.
void ShowHelpTopic(std::string_view helpFile, std::string_view topic);

enum class EventType { Error = 1, Warning = 2, Information = 4 };
// ReportEvent into the application event log.
void ReportEvent(std::string_view source, EventType type, DWORD eventId, std::string_view text);

// ---- Processes -----------------------------------------------------------------------------

// Splits a command line as Windows programs do: blanks separate, double quotes group, \" is a
// quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// Starts argv[0] (searched on PATH when it holds no separator) with the arguments, in
// `directory` when not empty, without a shell. With `wait` blocks until it ends and gives its
// exit code. False with GetLastError() (ERROR_FILE_NOT_FOUND, ...) when it cannot start.
bool CreateProcess(const std::vector<std::string>& argv, std::string_view directory, bool wait,
                   int* exitCode = nullptr);

}  // namespace sys
