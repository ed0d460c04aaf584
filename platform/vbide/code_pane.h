#pragma once
// The code pane of a module and its window. A shown pane has a window of class "VbaWindow" under
// the IDE's MDI client; closing the window closes the pane. The caret moves with the arrow keys
// sent to the focused code window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/types.h"

namespace vbide {

class CodeModule;
class CodePane;

using HWND = win::HWND;

// What a code pane needs of the IDE that shows it: the window its code window opens under, and
// the callbacks that tell the IDE when the pane becomes active or its window closes. The IDE's
// root object fills it; the pane finds it through its project and knows nothing more of the IDE.
struct PaneSite {
  HWND mdiClient = 0;
  std::function<void(const std::shared_ptr<CodePane>&)> activated;
  std::function<void(const CodePane*)> closed;
};

// A window of the IDE as the object model shows it.
class IdeWindow {
 public:
  virtual ~IdeWindow() = default;
  virtual HWND HWnd() const = 0;
  virtual std::string Caption() const = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

class CodePane : public std::enable_shared_from_this<CodePane> {
 public:
  explicit CodePane(vbide::CodeModule* module);
  ~CodePane();

  std::shared_ptr<vbide::CodeModule> CodeModule() const;
  // The window of the pane; it exists from Show until the window is closed.
  IdeWindow& Window();

  // Counted from 1; an empty selection has start equal to end (the caret).
  void GetSelection(int32_t& startLine, int32_t& startColumn, int32_t& endLine,
                    int32_t& endColumn) const;
  // Lines are kept within the module (error 9 beyond CountOfLines + 1), columns from 1 (error 5
  // below 1). Brings the line into view.
  void SetSelection(int32_t startLine, int32_t startColumn, int32_t endLine, int32_t endColumn);
  int32_t TopLine() const { return mTopLine; }
  void SetTopLine(int32_t line);
  int32_t CountOfVisibleLines() const { return kVisibleLines; }

  // Opens the code window when it is not open, brings it in front, focuses it and makes the pane
  // the IDE's active pane.
  void Show();
  // Closes the code window (the pane stays and can be shown again).
  void Close();
  bool IsOpen() const;

  // Called when the module's lines change, to keep caret and top line inside the module.
  void LinesChanged();
  void Detach();

 private:
  class PaneWindow;
  static constexpr int32_t kVisibleLines = 30;

  void ClampToModule();
  void OnKey(int32_t virtualKey);
  // A character typed at the caret: text goes in, Enter splits the line, Backspace takes the
  // character before the caret (or joins the line to the one above).
  void OnChar(uint32_t character);
  // Takes the selected text out and leaves the caret where it began; false for an empty
  // selection.
  bool DeleteSelection();
  std::string LineText(int32_t line) const;

  vbide::CodeModule* mModule;
  std::unique_ptr<PaneWindow> mWindow;
  int32_t mStartLine = 1, mStartColumn = 1, mEndLine = 1, mEndColumn = 1;
  int32_t mTopLine = 1;
};

}  // namespace vbide
