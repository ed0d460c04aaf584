/*
 * Keeps a code module's caret, selection and top line, and opens the module's code window as an
 * MDI child under the window that the IDE's PaneSite names. The pane reaches that site only
 * through module, component, collection and project, so without all of them it can neither open
 * nor report. The window procedure passes key and character messages to OnKey and OnChar, which
 * edit the module through its line calls and then collapse the selection to the caret. The site
 * hears of a close only from the window's WM_DESTROY, whether Close, SetVisible(false), Detach or
 * the destructor caused it.
 */
#include "platform/vbide/code_pane.h"

#include <algorithm>

#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace vbide {

namespace {

constexpr const char* kSource = "CodePane";

// Found through plain pointers: panes close while their project is being torn down.
PaneSite* SiteOf(CodeModule* module) {
  auto* component = module ? module->ParentPointer() : nullptr;
  auto* components = component ? component->Collection() : nullptr;
  auto* project = components ? components->Parent() : nullptr;
  return project ? project->Site() : nullptr;
}

}  // namespace

class CodePane::PaneWindow : public IdeWindow {
 public:
  explicit PaneWindow(CodePane* pane) : mPane(pane) {}
  // The window is destroyed before the procedure thunk is freed, because DestroyWindow still sends
  // WM_DESTROY through that procedure.
  ~PaneWindow() override {
    Destroy();
    if (mProc) win::FreeWndProc(mProc);
  }

  HWND HWnd() const override { return mHwnd; }
  std::string Caption() const override { return mHwnd ? win::GetWindowText(mHwnd) : mCaption; }
  bool Visible() const override { return mHwnd != 0 && win::IsWindowVisible(mHwnd); }
  // A code window that is made invisible is closed, as the IDE does.
  void SetVisible(bool visible) override {
    if (visible)
      Open();
    else
      Destroy();
  }

  bool Open() {
    if (mHwnd) return true;
    PaneSite* site = SiteOf(mPane->mModule);
    if (!site) return false;
    mCaption = CaptionText();
    // The thunk is made once and kept, so a pane that is closed and shown again reuses it.
    if (!mProc) {
      mProc = win::MakeWndProc([this](win::HWND hwnd, win::UINT msg, win::WPARAM w, win::LPARAM l) {
        return Procedure(hwnd, msg, w, l);
      });
    }
    win::CreateParams params;
    params.className = "VbaWindow";
    params.caption = mCaption;
    params.style = win::WS_CHILD | win::WS_VISIBLE | win::WS_CAPTION;
    params.exStyle = win::WS_EX_MDICHILD;
    params.parent = site->mdiClient;
    params.rect = {0, 0, 640, 480};
    params.wndProc = mProc;
    mHwnd = win::CreateWindowEx(params);
    return mHwnd != 0;
  }

  void Destroy() {
    if (mHwnd) win::DestroyWindow(mHwnd);  // WM_DESTROY clears mHwnd
    mHwnd = 0;
  }

 private:
  std::string CaptionText() const {
    auto* component = mPane->mModule ? mPane->mModule->ParentPointer() : nullptr;
    auto* components = component ? component->Collection() : nullptr;
    auto* project = components ? components->Parent() : nullptr;
    // For project Project1 and component Module1 this gives "Project1 - Module1 (Code)"; without a
    // project the prefix is dropped.
    std::string caption = project ? project->Name() + " - " : std::string();
    return caption + (component ? component->Name() : std::string()) + " (Code)";
  }

  win::LRESULT Procedure(win::HWND hwnd, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_KEYDOWN) {
      mPane->OnKey(static_cast<int32_t>(w));
    } else if (msg == win::WM_CHAR) {
      mPane->OnChar(static_cast<uint32_t>(w));
    } else if (msg == win::WM_DESTROY && hwnd == mHwnd) {
      mHwnd = 0;
      if (PaneSite* site = SiteOf(mPane->mModule)) site->closed(mPane);
    }
    return win::DefWindowProc(hwnd, msg, w, l);
  }

  CodePane* mPane;
  win::HWND mHwnd = 0;
  win::WNDPROC mProc = 0;
  std::string mCaption;
};

CodePane::CodePane(vbide::CodeModule* module)
    : mModule(module), mWindow(std::make_unique<PaneWindow>(this)) {}

// The window goes while the pane is still whole, because its WM_DESTROY handler reads mModule to
// find the site it reports the close to.
CodePane::~CodePane() {
  mWindow.reset();
}

std::shared_ptr<vbide::CodeModule> CodePane::CodeModule() const {
  return mModule ? mModule->shared_from_this() : nullptr;
}

IdeWindow& CodePane::Window() {
  return *mWindow;
}

bool CodePane::IsOpen() const {
  return mWindow->HWnd() != 0;
}

void CodePane::GetSelection(int32_t& startLine, int32_t& startColumn, int32_t& endLine,
                            int32_t& endColumn) const {
  startLine = mStartLine;
  startColumn = mStartColumn;
  endLine = mEndLine;
  endColumn = mEndColumn;
}

void CodePane::SetSelection(int32_t startLine, int32_t startColumn, int32_t endLine,
                            int32_t endColumn) {
  // A selection may reach the line after the last, so with 5 lines the limit is 6. Lines are
  // checked before columns, so (0, 0, 1, 1) raises 9, not 5. Columns have no upper bound, and
  // start may lie after end.
  int32_t last = mModule ? mModule->CountOfLines() + 1 : 1;
  if (startLine < 1 || startLine > last || endLine < 1 || endLine > last)
    vb::Raise(vb::err::kSubscriptOutOfRange, {}, kSource);
  if (startColumn < 1 || endColumn < 1) vb::Raise(vb::err::kInvalidProcedureCall, {}, kSource);
  mStartLine = startLine;
  mStartColumn = startColumn;
  mEndLine = endLine;
  mEndColumn = endColumn;
  if (startLine < mTopLine || startLine >= mTopLine + kVisibleLines) SetTopLine(startLine);
}

void CodePane::SetTopLine(int32_t line) {
  // The editor cannot scroll before the first line nor past the last.
  int32_t last = std::max(1, mModule ? mModule->CountOfLines() : 1);
  // With 5 lines, 0 becomes 1 and 99 becomes 5, and an empty module keeps 1. Unlike a selection,
  // the top line never reaches the line after the last.
  mTopLine = std::clamp(line, 1, last);
}

void CodePane::Show() {
  if (!mWindow->Open()) vb::Raise(vb::err::kObjectVariableNotSet, {}, kSource);
  win::HWND hwnd = mWindow->HWnd();
  win::ShowWindow(hwnd, win::SW_SHOW);
  // HWND_TOP with no move and no size raises the window above its siblings in place; the focus
  // makes the window receive the keys that OnKey and OnChar handle.
  win::SetWindowPos(hwnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  win::SetFocus(hwnd);
  if (PaneSite* site = SiteOf(mModule)) site->activated(shared_from_this());
}

void CodePane::Close() {
  mWindow->Destroy();
}

void CodePane::LinesChanged() {
  ClampToModule();
}

void CodePane::Detach() {
  // The window goes before the module is cleared: with mModule null, SiteOf would find no site and
  // the close would not be reported.
  mWindow->Destroy();
  mModule = nullptr;
}

void CodePane::ClampToModule() {
  // Only lines are lowered, to the last line or to 1 for an empty module; columns are clamped
  // where they are used.
  int32_t last = std::max(1, mModule ? mModule->CountOfLines() : 1);
  mStartLine = std::min(mStartLine, last);
  mEndLine = std::min(mEndLine, last);
  mTopLine = std::min(mTopLine, last);
}

void CodePane::OnKey(int32_t virtualKey) {
  if (!mModule) return;
  int32_t count = mModule->CountOfLines();
  auto lineLength = [&](int32_t line) {
    return line >= 1 && line <= count ? vb::Len(mModule->RawLines()[line - 1].text) : 0;
  };
  // The caret is the selection's end. After any of the keys below, the selection collapses to the
  // new caret; any other key leaves it as it was.
  int32_t line = mEndLine, column = mEndColumn;
  if (virtualKey == static_cast<int32_t>(win::VK_RIGHT)) {
    // Column Len + 1 stands after the last character: on "ab", Right goes 1, 2, 3 and then to
    // column 1 of the next line, except on the last line.
    if (column <= lineLength(line))
      ++column;
    else if (line < count)
      ++line, column = 1;
  } else if (virtualKey == static_cast<int32_t>(win::VK_LEFT)) {
    if (column > 1)
      --column;
    else if (line > 1)
      --line, column = lineLength(line) + 1;
  } else if (virtualKey == static_cast<int32_t>(win::VK_UP) ||
             virtualKey == static_cast<int32_t>(win::VK_DOWN)) {
    line = std::clamp(line + (virtualKey == static_cast<int32_t>(win::VK_UP) ? -1 : 1), 1,
                      std::max(1, count));
    // The column is not remembered: from column 7 down to an empty line gives 1, and going back up
    // stays at 1.
    column = std::min(column, lineLength(line) + 1);
  } else if (virtualKey == static_cast<int32_t>(win::VK_HOME)) {
    column = 1;
  } else if (virtualKey == static_cast<int32_t>(win::VK_END)) {
    column = lineLength(line) + 1;
  } else {
    return;
  }
  mStartLine = mEndLine = line;
  mStartColumn = mEndColumn = column;
}

bool CodePane::DeleteSelection() {
  const int32_t count = mModule->CountOfLines();
  auto position = [&](int32_t line, int32_t column) {
    // A selection may reach past the end of a line, or to the line after the last.
    if (line > count)
      return std::pair(std::max(count, 1), count ? vb::Len(LineText(count)) + 1 : 1);
    return std::pair(line, std::min(column, vb::Len(LineText(line)) + 1));
  };
  // A line past the last becomes the end of the last line, so (6, 1) in a module ending with "End
  // Sub" becomes (5, 8). A column past the end of a line becomes the line's length plus one.
  auto from = position(mStartLine, mStartColumn);
  auto to = position(mEndLine, mEndColumn);
  if (to < from) std::swap(from, to);
  if (from == to || count == 0) return false;
  // From (1, 8) to (4, 4) over "Option Explicit" and "Sub Main()", this keeps "Option " and "
  // Main()", giving "Option  Main()".
  const std::string kept =
      vb::Left(LineText(from.first), from.second - 1) + vb::Mid(LineText(to.first), to.second);
  if (to.first > from.first) mModule->DeleteLines(from.first + 1, to.first - from.first);
  mModule->ReplaceLine(from.first, kept);
  mStartLine = mEndLine = from.first;
  mStartColumn = mEndColumn = from.second;
  return true;
}

std::string CodePane::LineText(int32_t line) const {
  return std::string(mModule->RawLines()[line - 1].text);
}

void CodePane::OnChar(uint32_t character) {
  constexpr uint32_t kBackspace = 8;
  constexpr uint32_t kTab = 9;
  constexpr uint32_t kEnter = 13;
  if (!mModule) return;
  if (character < ' ' && character != kBackspace && character != kTab && character != kEnter)
    return;
  // What is typed replaces the selection, as in the editor; Backspace only takes it away.
  if (DeleteSelection() && character == kBackspace) return;
  // The caret's line exists from the first character on (an empty module has none).
  const int32_t line = std::clamp(mEndLine, 1, mModule->CountOfLines() + 1);
  // Typing in an empty module, or with the caret on the line after the last, appends an empty line
  // first.
  if (line > mModule->CountOfLines()) mModule->InsertLines(line, "");
  const std::string text(mModule->RawLines()[line - 1].text);
  const int32_t column = std::min(mEndColumn, vb::Len(text) + 1);
  const std::string before = vb::Left(text, column - 1);
  const std::string after = vb::Mid(text, column);
  auto put = [&](const std::string& newText) { mModule->ReplaceLine(line, newText); };
  int32_t caretLine = line, caretColumn = column;
  if (character == kEnter) {
    put(before);
    mModule->InsertLines(line + 1, after);
    ++caretLine;
    caretColumn = 1;
  } else if (character == kBackspace) {
    if (column > 1) {
      // At column 4 of "aXYb", before is "aXY"; its Left to column - 2 drops the Y, giving "aXb".
      put(vb::Left(before, column - 2) + after);
      --caretColumn;
    } else if (line > 1) {
      const std::string above(mModule->RawLines()[line - 2].text);
      mModule->DeleteLines(line, 1);
      mModule->ReplaceLine(line - 1, above + text);
      --caretLine;
      caretColumn = vb::Len(above) + 1;
    }
  } else {
    // The editor puts blanks for a tab.
    std::string typed;
    if (character == kTab) {
      typed = "    ";
    } else {
      vb::utf8::Append(typed, static_cast<char32_t>(character));
    }
    put(before + typed + after);
    caretColumn += vb::Len(typed);
  }
  mStartLine = mEndLine = caretLine;
  mStartColumn = mEndColumn = caretColumn;
}

}  // namespace vbide
