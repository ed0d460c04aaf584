/*
 * Wraps the platform's open and save file dialogs: Init and the setters store the settings, and
 * Show packs them into an OpenFileName request. After the user confirms, Show parses the returned
 * NUL-separated file and title buffers into a FileSelection, from which GetNextFileName rebuilds
 * each path of a multiple selection. Errors raised inside the guarded members leave through
 * kErrors. When centring is asked for, a hook moves the dialog to the middle of the desktop.
 */
#include "core/dialogs/file_dialog.h"

#include <cmath>

#include "core/errors/traced.h"
#include "platform/forms/control.h"
#include "platform/forms/dialogs.h"
#include "platform/vb/error.h"
#include "platform/win/window.h"

namespace brevanto {

namespace {

constexpr const char* kSource = "Brevanto.CFileOpenSaveDialog";
constexpr size_t kMaxFilterLength = 32767;

[[noreturn]] void RaiseBlock(int32_t block, const char* description) {
  vb::RaiseObjectError(block, description, kSource);
}

[[noreturn]] void RaiseFailure() {
  RaiseBlock(CFileOpenSaveDialog::kComponentFailure, "CFileOpenSaveDialog component failure");
}

// Paths come back native ("/") from this platform's dialogs and with "\" from the add-in's own
// joins; either ends a folder.
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

size_t LastSeparator(std::string_view text) {
  return text.find_last_of("\\/");
}

// nearbyint follows the current rounding mode; under the default one a half goes to the even
// neighbour, so 659.5 becomes 660 and 658.5 becomes 658.
int32_t RoundHalfEven(double value) {
  return static_cast<int32_t>(std::nearbyint(value));
}

// Keeps the window's size and moves only its corner; the hooks return this 0 as their own result.
win::LRESULT CentreWindow(win::HWND window, bool absolute) {
  win::RECT desktop;
  win::RECT dialog;
  win::GetWindowRect(win::GetDesktopWindow(), &desktop);
  win::GetWindowRect(window, &dialog);
  const win::POINT at = CentredPosition(desktop, dialog, absolute);
  win::MoveWindow(window, at.x, at.y, dialog.right - dialog.left, dialog.bottom - dialog.top, true);
  return 0;
}

// The class's own numbered errors pass its members as they are; any other failure becomes the
// component failure.
constexpr ClassErrors kErrors{.source = kSource,
                              .firstOwn = CFileOpenSaveDialog::kInvalidWindowHandle,
                              .lastOwn = CFileOpenSaveDialog::kComponentFailure,
                              .failureBlock = CFileOpenSaveDialog::kComponentFailure,
                              .failureDescription = "CFileOpenSaveDialog component failure"};

}  // namespace

// Turns "Text|*.txt" into "Text\0*.txt\0\0": each bar becomes a NUL, and two more NULs end the
// list.
std::string FileFilterList(std::string_view filter) {
  std::string list(filter);
  for (char& c : list) {
    if (c == '|') c = '\0';
  }
  list.append(2, '\0');
  return list;
}

// The dialog writes its answer into this buffer, so it is padded with NULs to exactly
// kBufferLength; longer text raises the component failure instead of being cut.
std::string FileDialogBuffer(std::string_view text) {
  if (text.size() > static_cast<size_t>(CFileOpenSaveDialog::kBufferLength)) RaiseFailure();
  std::string buffer(text);
  buffer.resize(CFileOpenSaveDialog::kBufferLength, '\0');
  return buffer;
}

std::string ParseFileBuffer(std::string_view buffer, int mode, int32_t flags,
                            FileSelection& selection) {
  // An empty or all-blank buffer yields an empty string and leaves the selection untouched.
  if (buffer.find_first_not_of(' ') == std::string_view::npos) return {};
  std::string_view text = buffer;
  // The search starts at the second character; everything from the first double NUL on, the NUL
  // padding included, is dropped.
  const size_t doubleNul = text.find(std::string_view("\0\0", 2), 1);
  if (doubleNul != std::string_view::npos) text = text.substr(0, doubleNul);

  if (mode == 1 && (flags & CFileOpenSaveDialog::kMultiSelectFlag) != 0) {
    std::vector<std::string> names;
    size_t from = 0;
    for (;;) {
      const size_t nul = text.find('\0', from);
      names.emplace_back(text.substr(from, nul == std::string_view::npos ? nul : nul - from));
      if (nul == std::string_view::npos) break;
      from = nul + 1;
    }
    // Element 0 is the folder, so count is the number of file names: a folder followed by two
    // names splits into three parts and gives 2.
    const auto count = static_cast<int16_t>(names.size() - 1);
    selection.names = std::move(names);
    const std::string& first = selection.names[0];
    // Fewer than two names means one full path: for "C:\dir\a.txt" the folder kept is "C:\dir\"
    // with its separator, and a separator before the third character gives an empty folder.
    if (count < 2) {
      const size_t separator = LastSeparator(first);
      selection.selectedPath =
          separator != std::string::npos && separator >= 2 ? first.substr(0, separator + 1) : "";
      selection.fileCount = 1;
      return first;
    }
    // Join the names the way the folder spells its own separators.
    const char separator =
        first.find('/') != std::string::npos && first.find('\\') == std::string::npos ? '/' : '\\';
    std::string folder = first;
    // A trailing separator is dropped so the join adds exactly one: folder "C:\dir" and name
    // "a.txt" give "C:\dir\a.txt".
    if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    selection.selectedPath = folder;
    selection.fileCount = count;
    return folder + separator + selection.names[1];
  }
  // Single selection keeps the path up to its first NUL; the folder is replaced only when the path
  // has a separator.
  if (mode == 1) {
    std::string path(text.substr(0, text.find('\0')));
    selection.fileCount = 1;
    const size_t separator = LastSeparator(path);
    if (separator != std::string::npos) selection.selectedPath = path.substr(0, separator + 1);
    return path;
  }
  // Mode 2 reads the title buffer and never touches the selection.
  if (mode == 2) return std::string(text.substr(0, text.find('\0')));
  return {};
}

win::POINT CentredPosition(const win::RECT& desktop, const win::RECT& dialog, bool absolute) {
  // Half the spare width and height: a 1920-pixel desktop and a 601-pixel dialog give 659.5,
  // rounded to 660.
  const double dx = ((desktop.right - desktop.left) - (dialog.right - dialog.left)) / 2.0;
  const double dy = ((desktop.bottom - desktop.top) - (dialog.bottom - dialog.top)) / 2.0;
  if (absolute) return win::POINT{RoundHalfEven(std::fabs(dx)), RoundHalfEven(std::fabs(dy))};
  return win::POINT{RoundHalfEven(dx), RoundHalfEven(dy)};
}

void CFileOpenSaveDialog::Init(const std::string& filter, int16_t defaultFilter,
                               const std::string& initialDir, const std::string& fileName,
                               const std::string& dialogTitle, int32_t hwndOwner, int32_t flags) {
  Guarded(kErrors, [&] {
    mFilter = filter;
    mDefaultFilter = defaultFilter;
    mFileName = fileName;
    mDialogTitle = dialogTitle;
    mInitialDir = initialDir;
    // Set through the validating setter before mFlags, so an invalid handle raises with the
    // earlier settings already replaced and the flags unchanged.
    HWndOwner(hwndOwner);
    mFlags = flags;
  });
}

void CFileOpenSaveDialog::HWndOwner(int32_t value) {
  Guarded(kErrors, [&] {
    // Only a positive handle is checked; zero and negatives are stored as given.
    if (value > 0 && !win::IsWindow(value))
      RaiseBlock(kInvalidWindowHandle, "Invalid window handle");
    mHWndOwner = value;
  });
}

std::string CFileOpenSaveDialog::GetNextFileName(int16_t index) const {
  // index is 1-based over names, whose element 0 is the folder: with "C:\dir" holding a.txt and
  // b.txt, index 2 gives "C:\dir\b.txt". A single selection or an out-of-range index returns the
  // stored file name.
  if (index >= 1 && mSelection.fileCount != 1 && index <= mSelection.fileCount &&
      static_cast<size_t>(index) < mSelection.names.size()) {
    const std::string& folder = mSelection.selectedPath;
    const char separator =
        folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos ? '/'
                                                                                        : '\\';
    return folder + separator + mSelection.names[static_cast<size_t>(index)];
  }
  return mFileName;
}

bool CFileOpenSaveDialog::Show(int32_t dialogType) {
  return Guarded(kErrors, [&] {
    forms::OpenFileName ofn;
    ofn.title = mDialogTitle;
    ofn.defExt = mDefaultExt;
    if (mFilter.size() > kMaxFilterLength) RaiseFailure();
    ofn.filter = FileFilterList(mFilter);
    ofn.filterIndex = mDefaultFilter;
    // The hook flag is added to the property itself and stays for the object's life.
    if (mCenterDialog) mFlags |= kHookFlag;
    ofn.flags = mFlags;
    if ((mFlags & kHookFlag) != 0) {
      // An explorer-style dialog's hook window sits inside the dialog, so its hook centres the
      // parent; the old-style hook receives the dialog itself.
      ofn.hook = (mFlags & kExplorerFlag) != 0 ? &MFileOpenSaveDialog::ExplorerHookProc
                                               : &MFileOpenSaveDialog::OldStyleHookProc;
    }
    ofn.file = FileDialogBuffer(mFileName);
    ofn.maxFile = kBufferLength;
    ofn.fileTitle = FileDialogBuffer(mFileTitle);
    ofn.maxFileTitle = kBufferLength;
    ofn.initialDir = mInitialDir;
    ofn.hwndOwner = mHWndOwner;

    bool confirmed = false;
    if (dialogType == 0) {
      confirmed = forms::GetOpenFileName(ofn);
    } else if (dialogType == 1) {
      confirmed = forms::GetSaveFileName(ofn);
    } else {
      return false;
    }
    // A cancelled dialog, like an unknown type, returns false with the previous file name, title
    // and selection kept.
    if (!confirmed) return false;
    // Parse into a copy so that a failure half-way leaves the results as they were.
    FileSelection selection = mSelection;
    std::string fileName = ParseFileBuffer(ofn.file, 1, mFlags, selection);
    std::string fileTitle = ParseFileBuffer(ofn.fileTitle, 2, mFlags, selection);
    mSelection = std::move(selection);
    mFileName = std::move(fileName);
    mFileTitle = std::move(fileTitle);
    return true;
  });
}

namespace MFileOpenSaveDialog {

win::LRESULT ExplorerHookProc(win::HWND hwnd, win::UINT msg, win::WPARAM, win::LPARAM) {
  if (msg != win::WM_INITDIALOG) return 0;
  return CentreWindow(win::GetParent(hwnd), false);
}

win::LRESULT OldStyleHookProc(win::HWND hwnd, win::UINT msg, win::WPARAM, win::LPARAM) {
  if (msg != win::WM_INITDIALOG) return 0;
  return CentreWindow(hwnd, false);
}

}  // namespace MFileOpenSaveDialog

}  // namespace brevanto
