/*
 * Keeps the IDE's tool windows. Windows owns shared Window objects, creates add-in tool windows
 * that hold a document object, and closes them for one add-in or all at once. A Window makes its
 * child window in the tree when it is constructed and tracks its own visibility. It tells its
 * document Shown and Hidden, and after Close its checked members raise error 91. Closed windows
 * stay in the list until Prune drops them, so Count and Item skip any window whose Closed is true.
 */
#include "platform/vbide/tool_windows.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/addin_manager.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace vbide {

namespace {

constexpr const char* kToolWindowClass = "DockingView";

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" with hexadecimal digits.
bool IsBracedGuid(std::string_view text) {
  // Each '.' takes one hexadecimal digit and every other character must match exactly, so a wrong
  // length fails before the loop.
  static constexpr std::string_view kShape = "{........-....-....-....-............}";
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == '.') {
      // The cast to unsigned char keeps isxdigit defined for bytes above 127.
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    } else if (text[i] != kShape[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- Window ---------------------------------------------------------------------------------

Window::Window(Key, win::HWND parent, int32_t type, std::string caption, std::string guid,
               const AddIn* creator)
    : mType(type), mCaption(std::move(caption)), mGuid(std::move(guid)), mCreator(creator) {
  win::CreateParams params;
  params.className = kToolWindowClass;
  params.caption = mCaption;
  params.style = win::WS_CHILD | win::WS_CAPTION | win::WS_THICKFRAME;
  params.exStyle = win::WS_EX_TOOLWINDOW;
  params.parent = parent;
  params.rect = {0, 0, 240, 400};
  // No WS_VISIBLE style is given, so the window starts hidden, in step with mVisible being false.
  // Every later member checks mHwnd before touching the window tree, so a zero handle leaves them
  // working on the fields alone.
  mHwnd = win::CreateWindowEx(params);
}

Window::~Window() {
  // This branch runs only when Close never ran: the document is released without Unsited being
  // called.
  if (!mClosed) {
    // The IDE closes its windows before it lets go of them; this is the last resort.
    mDocument.reset();
    if (mHwnd) win::DestroyWindow(mHwnd);
  }
}

void Window::CheckOpen() const {
  if (mClosed) vb::Raise(vb::err::kObjectVariableNotSet);
}

win::HWND Window::HWnd() const {
  CheckOpen();
  return mHwnd;
}

std::string Window::Caption() const {
  CheckOpen();
  return mCaption;
}

void Window::SetCaption(std::string caption) {
  CheckOpen();
  mCaption = std::move(caption);
  if (mHwnd) win::SetWindowText(mHwnd, mCaption);
}

bool Window::Visible() const {
  CheckOpen();
  return mVisible;
}

void Window::SetVisible(bool visible) {
  CheckOpen();
  // Setting the same state again returns here, so the document never gets a second Shown or Hidden
  // in a row.
  if (visible == mVisible) return;
  mVisible = visible;
  if (mHwnd) win::ShowWindow(mHwnd, visible ? win::SW_SHOW : win::SW_HIDE);
  if (mDocument) {
    auto document = mDocument;  // the document may close the window from its handler
    if (visible) {
      document->Shown();
    } else {
      document->Hidden();
    }
  }
}

void Window::SetFocus() {
  CheckOpen();
  if (mHwnd) win::SetFocus(mHwnd);
}

void Window::Close() {
  if (mClosed) return;
  // Hiding first lets the document get Hidden while it is still sited, before Unsited.
  if (mVisible) SetVisible(false);
  // Set before Unsited, so document code that calls back sees a closed window: Close returns at
  // once, and checked members raise error 91.
  mClosed = true;
  // mDocument is cleared before Unsited runs, so re-entry and the destructor find no document.
  if (auto document = std::exchange(mDocument, nullptr)) document->Unsited();
  if (mHwnd) win::DestroyWindow(std::exchange(mHwnd, 0));
}

// ---- Windows --------------------------------------------------------------------------------

Windows::Windows(win::HWND mainWindow) : mMainWindow(mainWindow) {}

Windows::~Windows() {
  CloseAll();
}

void Windows::Prune() {
  // Drops closed windows. Count and Item skip them anyway; this keeps them from piling up and from
  // blocking a GUID.
  std::erase_if(mWindows, [](const auto& window) { return window->Closed(); });
}

int32_t Windows::Count() const {
  int32_t count = 0;
  for (const auto& window : mWindows) count += window->Closed() ? 0 : 1;
  return count;
}

std::shared_ptr<Window> Windows::Item(int32_t index) const {
  int32_t position = 0;
  for (const auto& window : mWindows) {
    // Positions are 1-based and count only open windows. With [A open, B closed, C open], Item(2)
    // returns C. Any index of 0 or below never matches and raises error 9.
    if (!window->Closed() && ++position == index) return window;
  }
  vb::Raise(vb::err::kSubscriptOutOfRange);
}

std::shared_ptr<Window> Windows::Item(std::string_view caption) const {
  for (const auto& window : mWindows) {
    if (!window->Closed() && vb::EqualsNoCase(window->mCaption, caption)) return window;
  }
  vb::Raise(vb::err::kInvalidProcedureCall,
            fmt::format("Invalid procedure call or argument: no window \"{}\"", caption));
}

std::shared_ptr<Window> Windows::CreateToolWindow(AddIn& addInInst, std::string_view progId,
                                                  std::string_view caption,
                                                  std::string_view guidPosition,
                                                  std::shared_ptr<vbide::DocumentObject>& docObj) {
  // Pruning first matters because the duplicate check below does not look at Closed, so a closed
  // window would still hold its GUID.
  Prune();
  if (!IsBracedGuid(guidPosition)) {
    vb::Raise(
        vb::err::kInvalidProcedureCall,
        fmt::format("Invalid procedure call or argument: \"{}\" is not a GUID", guidPosition));
  }
  for (const auto& window : mWindows) {
    if (vb::EqualsNoCase(window->mGuid, guidPosition)) {
      vb::Raise(vb::err::kInvalidProcedureCall,
                fmt::format("Invalid procedure call or argument: a tool window {} is open",
                            guidPosition));
    }
  }
  // The object is made and type-checked before any window exists, so a failure here leaves nothing
  // behind.
  auto object = CreateObject(progId);
  auto document = std::dynamic_pointer_cast<vbide::DocumentObject>(object);
  if (!document) {
    vb::Raise(vb::err::kTypeMismatch,
              fmt::format("Type mismatch: {} is not a document object", progId));
  }
  auto window =
      std::make_shared<Window>(Window::Key{}, mMainWindow, vbext_wt_ToolWindow,
                               std::string(caption), std::string(guidPosition), &addInInst);
  window->mDocument = document;
  mWindows.push_back(window);
  // Sited runs after the window is in the list, so the document's code can already find it through
  // Count and Item.
  document->Sited(*window);
  // docObj is written only on success; every error raised above leaves it untouched.
  docObj = std::move(document);
  return window;
}

void Windows::CloseWindowsOf(const AddIn& addIn) {
  auto windows = mWindows;  // closing runs the documents' code
  for (auto& window : windows) {
    // Windows are matched by the add-in's address, so the IDE's own windows (null creator) are
    // never closed here.
    if (window->mCreator == &addIn) window->Close();
  }
  Prune();
}

void Windows::CloseAll() {
  auto windows = mWindows;
  for (auto& window : windows) window->Close();
  // Windows that document code added while the copy was being closed are dropped from the list
  // without being closed.
  mWindows.clear();
}

}  // namespace vbide
