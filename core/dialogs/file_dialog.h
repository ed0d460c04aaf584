#pragma once
// CFileOpenSaveDialog: the open-file and save-file dialogs for the tool windows, so that none of
// them fills the platform's records itself. The hook procedures that centre the dialog live in
// the module MFileOpenSaveDialog.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace brevanto {

// What a confirmed dialog leaves behind: the count of files, their folder and the list of names
// of a multiple selection (element 0 the folder, then the names).
struct FileSelection {
  int16_t fileCount = 0;
  std::string selectedPath;
  std::vector<std::string> names{std::string()};
};

// The filter text ("Text files|*.txt|All|*.*") as the platform's list: every "|" a NUL, the list
// ended by two more NULs.
std::string FileFilterList(std::string_view filter);
// A text NUL-padded to the dialogs' fixed buffer of 1024 characters.
std::string FileDialogBuffer(std::string_view text);
// Reads a returned buffer: mode 1 the file buffer (the chosen file or files, `selection`
// updated), mode 2 the title buffer; any other mode gives "".
std::string ParseFileBuffer(std::string_view buffer, int mode, int32_t flags,
                            FileSelection& selection);
// Where a dialog of `dialog`'s size stands centred on `desktop`: halves rounded to the even
// neighbour. `absolute` takes each half-difference without its sign first (the font dialog's
// way), so a dialog larger than the desktop still starts on it.
win::POINT CentredPosition(const win::RECT& desktop, const win::RECT& dialog, bool absolute);

class CFileOpenSaveDialog {
 public:
  static constexpr int32_t kInvalidWindowHandle = 17461;
  static constexpr int32_t kComponentFailure = 17462;

  static constexpr int32_t kBufferLength = 1024;
  static constexpr int32_t kDefaultFlags = 0x280000;  // explorer style, long names
  static constexpr int32_t kHookFlag = 0x20;
  static constexpr int32_t kExplorerFlag = 0x80000;
  static constexpr int32_t kMultiSelectFlag = 0x200;

  void Init(const std::string& filter, int16_t defaultFilter = 1,
            const std::string& initialDir = {}, const std::string& fileName = {},
            const std::string& dialogTitle = {}, int32_t hwndOwner = 0,
            int32_t flags = kDefaultFlags);

  bool CenterDialog() const { return mCenterDialog; }
  void CenterDialog(bool value) { mCenterDialog = value; }
  const std::string& DefaultExt() const { return mDefaultExt; }
  void DefaultExt(std::string value) { mDefaultExt = std::move(value); }
  int16_t DefaultFilter() const { return mDefaultFilter; }
  void DefaultFilter(int16_t value) { mDefaultFilter = value; }
  const std::string& DialogTitle() const { return mDialogTitle; }
  void DialogTitle(std::string value) { mDialogTitle = std::move(value); }
  int16_t FileCount() const { return mSelection.fileCount; }
  const std::string& FileName() const { return mFileName; }
  void FileName(std::string value) { mFileName = std::move(value); }
  const std::string& FileTitle() const { return mFileTitle; }
  void FileTitle(std::string value) { mFileTitle = std::move(value); }
  const std::string& Filter() const { return mFilter; }
  void Filter(std::string value) { mFilter = std::move(value); }
  int32_t Flags() const { return mFlags; }
  void Flags(int32_t value) { mFlags = value; }
  int32_t HWndOwner() const { return mHWndOwner; }
  // A value above 0 that names no window raises 17461; 0 and negative values are kept as given.
  void HWndOwner(int32_t value);
  const std::string& InitialDir() const { return mInitialDir; }
  void InitialDir(std::string value) { mInitialDir = std::move(value); }
  // Kept and returned only: the buffers are always 1024 characters.
  int16_t MaxFileSize() const { return mMaxFileSize; }
  void MaxFileSize(int16_t value) { mMaxFileSize = value; }
  const std::string& SelectedPath() const { return mSelection.selectedPath; }

  // The file of a multiple selection by its number from 1; FileName for one file or an index
  // outside the selection.
  std::string GetNextFileName(int16_t index) const;
  // 0 the open dialog, 1 the save dialog, anything else nothing (False). True when the person
  // confirmed a choice; a cancelled dialog changes no result.
  bool Show(int32_t dialogType);

 private:
  bool mCenterDialog = false;
  std::string mDefaultExt;
  int16_t mDefaultFilter = 1;
  std::string mDialogTitle;
  std::string mFileName;
  std::string mFileTitle;
  std::string mFilter;
  int32_t mFlags = kDefaultFlags;
  int32_t mHWndOwner = 0;
  std::string mInitialDir;
  int16_t mMaxFileSize = 1024;
  FileSelection mSelection;
};

namespace MFileOpenSaveDialog {

// The centring hooks: on WM_INITDIALOG they centre the dialog on the desktop and answer 0 to
// every message. The explorer-style dialog hands its hook a child of the frame, so that hook
// moves the parent.
win::LRESULT ExplorerHookProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
win::LRESULT OldStyleHookProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);

}  // namespace MFileOpenSaveDialog

}  // namespace brevanto
