/*
 * Turns requests to write a mail, open or explore a folder, open a link, start a program, open a
 * document or show a property sheet into shell calls, and turns shell failures into numbered
 * object errors whose source is kSource. Each public method runs its work inside Guarded with
 * kErrors. That work checks that the file exists where one is needed, builds the target (a mailto
 * link, an absolute program path, a verb read from the machine's file-type keys), calls the shell
 * and passes the returned code through ShellFailureBlock. The short table serves mail and links;
 * the full table serves folders, programs and documents.
 */
#include "core/errors/cshell.h"

#include <filesystem>
#include <vector>

#include "core/errors/traced.h"
#include "platform/registry/registry.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace brevanto {

namespace {

constexpr const char* kSource = "Brevanto.CShell";

// The text raised with each block; any other number, kComponentFailure among them, gets the
// default text, which is also kErrors' failure description.
const char* Description(int32_t block) {
  switch (block) {
    case CShell::kFileNotFound:
      return "File not found";
    case CShell::kPathNotFound:
      return "Path not found";
    case CShell::kOutOfMemory:
      return "Out of memory";
    case CShell::kDllNotFound:
      return "DLL not found";
    case CShell::kSharingViolation:
      return "A sharing violation occurred";
    case CShell::kIncompleteAssociation:
      return "Incomplete or invalid file association";
    case CShell::kDdeTimeout:
      return "DDE timeout";
    case CShell::kDdeFailed:
      return "DDE transaction failed";
    case CShell::kDdeBusy:
      return "DDE busy";
    case CShell::kNoAssociation:
      return "No association for file extension";
    case CShell::kInvalidExe:
      return "Invalid EXE file or error in EXE image";
    case CShell::kCannotCreateProcess:
      return "Cannot create process";
    case CShell::kCannotShowProperties:
      return "Cannot show properties";
    default:
      return "CShell component failure";
  }
}

// Every error this file raises goes through here, so its number, text and source always agree.
[[noreturn]] void RaiseBlock(int32_t block) {
  vb::RaiseObjectError(block, Description(block), kSource);
}

// Only codes in the chosen table raise; any other code, such as 42 or 12, returns quietly.
void CheckShellResult(int code, bool fullTable) {
  const int32_t block = ShellFailureBlock(code, fullTable);
  if (block != 0) RaiseBlock(block);
}

// The search of the platform: a folder or a pattern that matches anything counts.
void CheckExists(const std::string& path) {
  if (!sys::FileExists(path)) RaiseBlock(CShell::kFileNotFound);
}

// The default value of a key below HKEY_LOCAL_MACHINE when it is a text; "" otherwise. The key
// is opened for reading only: the add-in never changes another program's file types.
std::string MachineText(const std::string& subKey) {
  reg::HKEY key = 0;
  if (reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, subKey, 0, reg::KEY_READ, &key) !=
      reg::ERROR_SUCCESS)
    return {};
  reg::DWORD type = 0;
  std::vector<std::uint8_t> data;
  std::string text;
  // Only a REG_SZ default counts; a missing value or another type leaves the result empty.
  if (reg::QueryValue(key, "", &type, &data) == reg::ERROR_SUCCESS && type == reg::REG_SZ) {
    text.assign(data.begin(), data.end());
    // Stored text may carry its terminating NUL, so everything from the first NUL on is dropped.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  }
  reg::RegCloseKey(key);
  return text;
}

// The program itself, by a path that cannot be looked up anywhere else: a bare name is the file
// in the current folder that the existence test found, not one on the search path.
std::string ProgramPath(const std::string& pathFileName) {
  return std::filesystem::absolute(sys::NativePath(pathFileName)).string();
}

// The numbers from kFileNotFound to kComponentFailure are the class's own, and kComponentFailure
// with its text is the failure handed to Guarded.
constexpr ClassErrors kErrors{.source = kSource,
                              .firstOwn = CShell::kFileNotFound,
                              .lastOwn = CShell::kComponentFailure,
                              .failureBlock = CShell::kComponentFailure,
                              .failureDescription = "CShell component failure"};

}  // namespace

std::string MailToLink(std::string_view recipientAddress, std::string_view ccRecipientAddress,
                       std::string_view subject, std::string_view body) {
  std::string link = "mailto:" + sys::UrlEscape(recipientAddress, "@,");
  char lead = '?';
  const auto field = [&](const char* name, std::string_view value, std::string_view keep) {
    if (value.empty()) return;
    link += lead;
    link += name;
    link += sys::UrlEscape(value, keep);
    lead = '&';
  };
  // Fields always come in the order subject, cc, body, whatever the argument order; only the
  // addresses keep "@" and "," unencoded.
  field("subject=", subject, {});
  field("cc=", ccRecipientAddress, "@,");
  field("body=", body, {});
  return link;
}

int32_t ShellFailureBlock(int code, bool fullTable) {
  switch (code) {
    case 8:
      return CShell::kOutOfMemory;
    case 26:
      return CShell::kSharingViolation;
    case 28:
      return CShell::kDdeTimeout;
    case 29:
      return CShell::kDdeFailed;
    case 30:
      return CShell::kDdeBusy;
    default:
      break;
  }
  // The short table stops here, so for mail and links code 2 raises nothing.
  if (!fullTable) return 0;
  switch (code) {
    case 2:
    case 5:  // access denied is reported as a missing file
      return CShell::kFileNotFound;
    case 3:
      return CShell::kPathNotFound;
    case 11:
      return CShell::kInvalidExe;
    case 27:
      return CShell::kIncompleteAssociation;
    case 31:
      return CShell::kNoAssociation;
    case 32:
      return CShell::kDllNotFound;
    default:
      return 0;
  }
}

std::string ProgramFolder(std::string_view pathFileName) {
  // Either separator counts and the last one wins: "C:\\Tools\\run.exe" gives "C:\\Tools\\" and
  // "run.exe" gives "".
  const size_t separator = pathFileName.find_last_of("\\/");
  if (separator == std::string_view::npos) return {};
  return std::string(pathFileName.substr(0, separator + 1));
}

std::string DocumentVerb(std::string_view pathFileName) {
  // This is the last dot of the whole path, so a dot in a folder name counts: "C:\\my.dir\\README"
  // yields ".dir\\README", which names no file type and so gives "open".
  const size_t dot = pathFileName.rfind('.');
  if (dot == std::string_view::npos) return "open";
  const std::string extension(pathFileName.substr(dot));
  const std::string fileType = MachineText("SOFTWARE\\Classes\\" + extension);
  if (fileType.empty()) return "open";
  const std::string shellKey = "SOFTWARE\\Classes\\" + fileType + "\\Shell";
  std::string verb = MachineText(shellKey);
  if (!verb.empty()) return verb;

  // Without a Shell default the sub-keys of Shell are searched; a type with no Shell key at all
  // gives "", not "open".
  reg::HKEY key = 0;
  if (reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, shellKey, 0, reg::KEY_READ, &key) !=
      reg::ERROR_SUCCESS)
    return {};
  std::string first;
  std::string name;
  for (reg::DWORD index = 0;; ++index) {
    // Enumeration ends at the first index that fails, which is past the last sub-key.
    if (reg::RegEnumKey(key, index, &name, 2048) != reg::ERROR_SUCCESS) break;
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    const std::string lower = vb::LCase(name);
    // An "open" or "&open" sub-key in any letter case wins wherever it stands and is returned as
    // "open".
    if (lower == "&open" || lower == "open") {
      first = "open";
      break;
    }
    // Otherwise the name of sub-key 0 is kept as written; with no sub-keys the result stays "".
    if (index == 0) first = name;
  }
  reg::RegCloseKey(key);
  return first;
}

void CShell::CreateNewMailMessage(const std::string& recipientAddress,
                                  const std::string& ccRecipientAddress, const std::string& subject,
                                  const std::string& body) {
  Guarded(kErrors, [&] {
    const std::string link = MailToLink(recipientAddress, ccRecipientAddress, subject, body);
    // With the short table only memory, sharing and DDE codes raise.
    CheckShellResult(sys::ShellExecute("open", link, "", ""), false);
  });
}

// Full table and no existence check: a missing folder is reported from the shell's own code, so 3
// becomes kPathNotFound.
void CShell::ExploreFolder(const std::string& folderName) {
  Guarded(kErrors,
          [&] { CheckShellResult(sys::ShellExecute("explore", folderName, "", ""), true); });
}

void CShell::OpenFolder(const std::string& folderName) {
  Guarded(kErrors, [&] { CheckShellResult(sys::ShellExecute("open", folderName, "", ""), true); });
}

void CShell::OpenUrl(const std::string& url) {
  Guarded(kErrors, [&] { CheckShellResult(sys::ShellExecute("open", url, "", ""), false); });
}

void CShell::LaunchProgram(const std::string& pathFileName, const vb::Variant& parameters,
                           bool waitToFinish, const std::string& startDirectory) {
  Guarded(kErrors, [&] {
    // This check comes first, so a bare name found only on the search path fails with
    // kFileNotFound before anything starts.
    CheckExists(pathFileName);
    const std::string arguments = parameters.IsEmpty() ? std::string() : parameters.ToString();
    const std::string program = ProgramPath(pathFileName);
    if (waitToFinish) {
      std::vector<std::string> argv{program};
      // The split words become separate argv entries handed straight to the process, so quotes
      // group words and ";", "|" or "$(" arrive unchanged.
      for (std::string& argument : sys::SplitCommandLine(arguments))
        argv.push_back(std::move(argument));
      // A file that cannot be started raises kCannotCreateProcess; the shell is not tried
      // afterwards.
      if (!sys::CreateProcess(argv, startDirectory, true)) RaiseBlock(kCannotCreateProcess);
      return;
    }
    // Without waiting, the shell gets the argument text unsplit and the program's own folder as
    // the working folder.
    CheckShellResult(sys::ShellExecute("open", program, arguments, ProgramFolder(pathFileName)),
                     true);
  });
}

void CShell::OpenDocument(const std::string& pathFileName) {
  Guarded(kErrors, [&] {
    CheckExists(pathFileName);
    // The verb is "" for a type with no usable Shell entries, and it is passed on as found.
    const std::string verb = DocumentVerb(pathFileName);
    CheckShellResult(sys::ShellExecute(verb, pathFileName, "", ProgramFolder(pathFileName)), true);
  });
}

void CShell::ShowProperties(const std::string& pathFileName, int32_t hwndOwner) {
  Guarded(kErrors, [&] {
    CheckExists(pathFileName);
    // The sheet's owner is the caller's window, else the desktop; the platform's sheet is not
    // owned by any window of ours, so only the outcome matters here.
    (void)hwndOwner;
    // Any code of 32 or less raises kCannotShowProperties rather than a table block; a missing
    // file has already raised kFileNotFound above.
    if (sys::ShellExecute("properties", pathFileName, "", "") <= 32)
      RaiseBlock(kCannotShowProperties);
  });
}

}  // namespace brevanto
