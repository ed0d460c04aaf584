#pragma once
// VBE.Windows: the IDE's dockable tool windows, among them those that add-ins create to hold a
// document object of theirs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vbide/addin.h"
#include "platform/win/types.h"

namespace vbide {

class AddIn;

// Window types.
inline constexpr int32_t vbext_wt_CodeWindow = 0;
inline constexpr int32_t vbext_wt_Designer = 1;
inline constexpr int32_t vbext_wt_Browser = 2;
inline constexpr int32_t vbext_wt_Immediate = 5;
inline constexpr int32_t vbext_wt_ProjectWindow = 6;
inline constexpr int32_t vbext_wt_PropertyWindow = 7;
inline constexpr int32_t vbext_wt_Toolbox = 10;
inline constexpr int32_t vbext_wt_MainWindow = 12;
inline constexpr int32_t vbext_wt_ToolWindow = 15;

// A tool window of the IDE: a window of class "DockingView" in the window tree, below the IDE's
// main window. It starts hidden; Visible shows and hides it and tells its document.
class Window : public std::enable_shared_from_this<Window> {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  win::HWND HWnd() const;
  std::string Caption() const;
  void SetCaption(std::string caption);
  bool Visible() const;
  void SetVisible(bool visible);
  int32_t Type() const { return mType; }
  // The identifier it was created under (its docking position is kept under it).
  const std::string& Guid() const { return mGuid; }
  // Error 91 once the window is closed.
  void SetFocus();
  // Closes the window: hides it, lets go of its document and destroys its window in the tree.
  // Members other than Closed then raise error 91.
  void Close();
  bool Closed() const { return mClosed; }

  const std::shared_ptr<vbide::DocumentObject>& DocumentObject() const { return mDocument; }
  // The add-in whose instance created the window; none for the IDE's own windows.
  const AddIn* Creator() const { return mCreator; }

 private:
  friend class Windows;
  struct Key {};

 public:
  Window(Key, win::HWND parent, int32_t type, std::string caption, std::string guid,
         const AddIn* creator);

 private:
  void CheckOpen() const;
  win::HWND mHwnd = 0;
  int32_t mType;
  std::string mCaption;
  std::string mGuid;
  const AddIn* mCreator;
  bool mVisible = false;
  bool mClosed = false;
  std::shared_ptr<vbide::DocumentObject> mDocument;
};

class Windows {
 public:
  // `mainWindow` is the IDE's main window in the window tree; tool windows are its children.
  explicit Windows(win::HWND mainWindow = 0);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  int32_t Count() const;
  // By 1-based position (error 9 outside) or by caption without regard to case (error 5).
  std::shared_ptr<Window> Item(int32_t index) const;
  std::shared_ptr<Window> Item(std::string_view caption) const;

  // CreateToolWindow(AddInInst, ProgId, Caption, GuidPosition, DocObj): a hidden tool window
  // holding a new object of the class registered under progId (created through the registered
  // library, as CreateObject does; error 429 when it cannot be made, error 13 when the object is
  // not a document). Error 5 when guidPosition is not a GUID
  // in braces, or when an open tool window already uses that GUID.
  std::shared_ptr<Window> CreateToolWindow(AddIn& addInInst, std::string_view progId,
                                           std::string_view caption, std::string_view guidPosition,
                                           std::shared_ptr<vbide::DocumentObject>& docObj);

  // The add-in manager closes the windows of an add-in after its disconnection, before its
  // library can go.
  void CloseWindowsOf(const AddIn& addIn);

  // The IDE's side: closes every window (the IDE is ending).
  void CloseAll();

  win::HWND MainWindow() const { return mMainWindow; }

 private:
  void Prune();
  win::HWND mMainWindow;
  std::vector<std::shared_ptr<Window>> mWindows;
};

}  // namespace vbide
