#include "library/work_folder.h"

#include <optional>

#include "core/dialogs/file_dialog.h"
#include "core/errors/traced.h"
#include "platform/system/files.h"
#include "platform/system/own_folders.h"
#include "platform/system/services.h"
#include "platform/vb/codepage.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/win/message.h"

namespace brevanto {

namespace {

constexpr int32_t kOpenFlags = 528388;  // explorer, file must exist, hide read-only
constexpr int32_t kSaveFlags = 534534;  // explorer, create and overwrite prompts, path must exist
constexpr int16_t kMaxFileName = 255;

// How many taken names are passed over before the folder is given up.
constexpr int kMaxSuffix = 1000;

// Runs a helper's body: every failure is passed over and the helper simply ends.
template <typename F>
void Quietly(F&& body) {
  try {
    body();
  } catch (const std::exception&) {
  }
}

bool Hidden(const sys::FindData& entry) {
  return (entry.attributes & (sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM)) != 0;
}

bool IsFolder(const sys::FindData& entry) {
  return (entry.attributes & sys::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

namespace mVBScript {

void CreateFolderPath(const std::string& path) {
  Quietly([&] {
    const std::string native = sys::NativePath(path);
    std::string current;
    size_t start = 0;
    bool first = true;
    while (start <= native.size()) {
      size_t end = native.find('/', start);
      if (end == std::string::npos) end = native.size();
      const std::string part = native.substr(start, end - start);
      if (first) {
        current = part + "/";
        first = false;
      } else if (!part.empty()) {
        current += part;
        if (!FolderExists(current)) CreateFolder(current);
        current += "/";
      }
      start = end + 1;
    }
  });
}

void CreateFolder(const std::string& path) {
  Quietly([&] { sys::CreateDirectory(path); });
}

bool FolderExists(const std::string& path) {
  bool found = false;
  Quietly([&] { found = sys::FindFirst(sys::NativePath(path)).has_value(); });
  return found;
}

void DeleteFolderContents(const std::string& path) {
  Quietly([&] {
    const std::string folder = sys::NativePath(path);
    std::vector<std::string> subfolders;
    for (const sys::FindData& entry : sys::ListFolder(folder)) {
      if (Hidden(entry)) continue;
      if (IsFolder(entry)) {
        if (entry.name != "pagefile.sys") subfolders.push_back(Joined(folder, entry.name));
      } else {
        // A file that cannot be deleted (read-only, in use) stays. A symbolic link is never a
        // folder here: it is deleted as the link it is.
        sys::DeleteFile(Joined(folder, entry.name));
      }
      win::DoEvents();
    }
    for (const std::string& subfolder : subfolders) {
      DeleteFolderContents(subfolder);
      sys::RemoveDirectory(subfolder);
    }
  });
}

void EmptyFolder(const std::string& path) {
  DeleteFolderContents(path);
}

void DeleteFolderTree(const std::string& path) {
  DeleteFolderContents(path);
  Quietly([&] { sys::RemoveDirectory(sys::NativePath(path)); });
}

void CopyFileReplace(const std::string& source, const std::string& target) {
  Quietly([&] {
    if (source.empty() || !sys::FindFirst(sys::NativePath(source))) return;
    if (sys::FindFirst(sys::NativePath(target))) sys::DeleteFile(target);
    sys::CopyFile(source, target, false);
  });
}

}  // namespace mVBScript

namespace mFunctions {

std::string GetTempFolder() {
  const vb::Date now = vb::Now();
  const std::string subPath = "TempVB6/" + vb::Format(vb::Variant(now), "YYYYMMDD") + "_" +
                              vb::Format(vb::Variant(now), "hhnnss");
  std::string temp = sys::GetTempPath();
  if (temp.empty()) temp = sys::AppPath() + "/";
  return sys::NativePath(temp + subPath);
}

bool OPENFILENAME(const std::string& filter, std::string& fileName) {
  bool result = false;
  TracedProc proc("mFunctions", "OPENFILENAME");
  proc.Run([&] {
    CFileOpenSaveDialog dialog;
    dialog.CenterDialog(false);
    dialog.Init(filter, 3, {}, {}, {}, 0, kOpenFlags);
    dialog.MaxFileSize(kMaxFileName);
    if (dialog.Show(0)) {
      fileName = dialog.GetNextFileName(1);
      result = true;
    }
  });
  return result;
}

bool SaveFileName(const std::string& filter, std::string& fileName) {
  bool result = false;
  TracedProc proc("mFunctions", "SaveFileName");
  proc.Run([&] {
    CFileOpenSaveDialog dialog;
    dialog.CenterDialog(false);
    dialog.DialogTitle("Create Database");
    dialog.Filter(filter);
    dialog.FileName(fileName);
    dialog.Flags(kSaveFlags);
    dialog.MaxFileSize(kMaxFileName);
    if (dialog.Show(1)) {
      fileName = dialog.FileName();
      result = true;
    }
  });
  return result;
}

}  // namespace mFunctions

struct WorkFolder::Scratch {
  sys::FolderInUse mark;
  sys::ScratchFolder noFlush;
};

namespace {

[[noreturn]] void Refuse(const std::string& why) {
  vb::Raise(vb::err::kPathFileAccessError, why, "WorkFolder");
}

// What the system said of the call that just failed on a work folder, and what the person can do:
// ": Input/output error; check the disk ...". Work folders are made in the temporary folder,
// which TMPDIR can move.
std::string CauseAndWhatToDo() {
  const std::string cause = sys::LastErrorCause();
  std::string todo;
  switch (sys::GetLastError()) {
    case sys::ERROR_DISK_FULL:
      todo =
          "make room on the disk of the temporary folder, or set TMPDIR to a folder on another "
          "disk, and try again";
      break;
    case sys::ERROR_ACCESS_DENIED:
      todo =
          "make the temporary folder writable, or set TMPDIR to a folder of your own, and try "
          "again";
      break;
    default:
      todo =
          "check the disk of the temporary folder, or set TMPDIR to a folder on another disk, "
          "and try again";
  }
  return (cause.empty() ? "" : ": " + cause) + "; " + todo + ".";
}

// Takes "TempVB6" away once nothing is left in it, so that a store leaves nothing behind in the
// temporary folder; one that holds a folder (a restore's, another run's) stays.
void RemoveIfEmpty(const std::string& parent) {
  sys::RemoveDirectory(parent);
}

// The scratch folders in "TempVB6" whose process has ended without removing them.
void RemoveAbandoned(const std::string& parent) {
  for (const sys::FindData& entry : sys::ListFolder(parent)) {
    if (!IsFolder(entry)) continue;
    const std::string folder = Joined(parent, entry.name);
    if (sys::FolderInUse::StateOf(folder) == sys::FolderInUse::State::Abandoned)
      sys::DeleteTree(folder);
  }
}

}  // namespace

WorkFolder WorkFolder::Create(Use use) {
  // Restores leave their folders behind, and a run may restore a thousand components within one
  // second: the next suffix of the moment is remembered, so that each folder is found at once
  // instead of after every name the second has taken so far.
  static std::string lastBase;
  static int nextSuffix = 1;
  const std::string base = mFunctions::GetTempFolder();
  const std::string parent = base.substr(0, base.rfind('/'));
  // "TempVB6" goes when the last folder in it is removed; another process may take it away
  // between its making here and the making of the folder in it, which then makes it again.
  for (int attempt = 0;; ++attempt) {
    mVBScript::CreateFolderPath(parent.substr(0, parent.rfind('/')));
    if (!sys::CreatePrivateDirectory(parent) && sys::GetLastError() != sys::ERROR_ALREADY_EXISTS)
      Refuse("The work folder " + parent + " cannot be created" + CauseAndWhatToDo());
    if (!sys::TakeOwnDirectory(parent)) {
      if (sys::GetLastError() == sys::ERROR_PATH_NOT_FOUND && attempt < 3) continue;
      Refuse("The work folder " + parent +
             " is a symbolic link, no folder, or a folder of another user, and is not used: "
             "nothing was written. Remove it (or set TMPDIR to a folder of your own) and try "
             "again.");
    }
    if (use == Use::Scratch) RemoveAbandoned(parent);
    const int first = base == lastBase ? nextSuffix : 1;
    for (int n = first; n < first + kMaxSuffix; ++n) {
      std::string candidate = n == 1 ? base : base + "_" + std::to_string(n);
      // Creating a folder fails when the name is there already, so the folder made is new.
      if (sys::CreatePrivateDirectory(candidate)) {
        std::unique_ptr<Scratch> scratch;
        if (use == Use::Scratch) {
          std::optional<sys::FolderInUse> mark = sys::FolderInUse::Mark(candidate);
          if (!mark) {
            const std::string why = CauseAndWhatToDo();
            sys::DeleteTree(candidate);
            RemoveIfEmpty(parent);
            Refuse("The work folder " + candidate + " cannot be marked as in use" + why);
          }
          scratch.reset(new Scratch{std::move(*mark), sys::ScratchFolder(candidate)});
        }
        lastBase = base;
        nextSuffix = n + 1;
        return WorkFolder(std::move(candidate), std::move(scratch));
      }
      if (sys::GetLastError() != sys::ERROR_ALREADY_EXISTS) break;
    }
    if (sys::GetLastError() == sys::ERROR_PATH_NOT_FOUND && attempt < 3) continue;
    const std::string why = CauseAndWhatToDo();
    RemoveIfEmpty(parent);
    Refuse("The work folder " + base + " cannot be created" + why);
  }
}

WorkFolder::WorkFolder(std::string path, std::unique_ptr<Scratch> scratch)
    : mPath(std::move(path)), mScratch(std::move(scratch)) {}
WorkFolder::WorkFolder(WorkFolder&&) noexcept = default;
WorkFolder& WorkFolder::operator=(WorkFolder&&) noexcept = default;
WorkFolder::~WorkFolder() = default;

std::string WorkFolder::File(const std::string& name) const {
  return Joined(mPath, name);
}

void WorkFolder::Write(const std::string& name, const std::string& text) const {
  if (!sys::WriteOwnFile(File(name), vb::Utf8ToAnsi(text)))
    vb::Raise(vb::err::kPathFileAccessError,
              "The file " + File(name) + " cannot be written" + CauseAndWhatToDo(), "WorkFolder");
}

void WorkFolder::Remove() {
  sys::DeleteTree(mPath);
  mScratch.reset();
  RemoveIfEmpty(mPath.substr(0, mPath.rfind('/')));
}

}  // namespace brevanto
