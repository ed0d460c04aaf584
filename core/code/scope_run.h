#pragma once
// The run over a scope that formatting, insertion and removal share. It opens the progress
// window, walks every component of the project, the component of the scope's name or the
// procedure at the caret, names each place on the window and steps its bars, looks at Cancel
// where a run may stop, and closes the window however the run ended. What is done at each place
// is the caller's work.
//
// The walk's statements are statements of the caller's traced procedure: an error among them is
// reported under the run's own name, and the person's answer retries or passes over that
// statement alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/code/mfunctions_code.h"
#include "core/code/scope_list.h"
#include "core/dialogs/progress_bar_window.h"
#include "core/errors/traced.h"
#include "platform/vb/variant.h"
#include "platform/vbide/code_module.h"

namespace vbide {
class CodePane;
class VBComponent;
class VBComponents;
}  // namespace vbide

namespace brevanto {

// What a run does at the places of its scope.
struct ScopeWork {
  // A component and its code module, null for a component without code (a resource file).
  using ComponentWork = std::function<void(vbide::VBComponent&, vbide::CodeModule*)>;

  ComponentWork project;         // each component of the project in turn
  ComponentWork component;       // the component of the scope's name
  std::function<void()> method;  // the procedure of the scope's name at the caret
};

class ScopeRun {
 public:
  // The window's second message line and bar: they follow the procedures of the component in
  // hand, or the window shows the components alone and hides them.
  enum class Procedures { Shown, Hidden };

  // `window` is the slot of the run's progress window: a window it already holds is used, else
  // the run makes one; Close empties it. Nothing happens before Open.
  ScopeRun(TracedProc& proc, std::unique_ptr<ProgressBarWindow>& window, std::string caption,
           Procedures procedures);

  // Takes the components as they are at the start, so that a walk goes over those the run
  // began with, and shows the window without waiting: the caption, the first bar counting the
  // components from 0.
  void Open(vbide::VBComponents& components);

  // The project scope: each component named on the first line and handed to the work; the
  // first bar steps after each one, which still counts when it has no code.
  // The component scope: the component of that name, compared without regard to case, on a
  // first bar of 1.
  // The method scope: the first line cleared, a first bar of 1, then the work.
  // Cancel is looked at after each component of the project or component scope and ends the
  // walk there; the method scope does not look at it.
  void Walk(const Scope& scope, const ScopeWork& work);

  // True once the person pressed the window's Cancel or closed it.
  bool Cancelled() const;

  // The components taken at Open, in the order the project scope walks them.
  const std::vector<std::shared_ptr<vbide::VBComponent>>& Components() const { return mComponents; }

  // Hides, unloads and releases the window whatever state it is in; nothing when there is none.
  void Close();

 private:
  void EachComponent(const ScopeWork::ComponentWork& work);
  void NamedComponent(const std::string& name, const ScopeWork::ComponentWork& work);
  // The component named on the first line and handed to the work with its code module; false
  // when Cancel ends the walk there.
  bool HandOver(vbide::VBComponent& component, const ScopeWork::ComponentWork& work);
  // The first line names the component; the second, where it is shown, is cleared.
  void ShowComponent(const std::string& name);

  TracedProc& mProc;
  std::unique_ptr<ProgressBarWindow>& mWindow;
  std::string mCaption;
  Procedures mProcedures;
  std::vector<std::shared_ptr<vbide::VBComponent>> mComponents;
};

// Lets the window show what was set, and pending messages run, which is when a click on its
// Cancel is heard. `window` may be null (no run is under way): the messages still run.
void LetProgressShow(ProgressBarWindow* window);

// The caret at column 1 of `line`, which the pane shows at its top.
void PlaceCaret(vbide::CodePane& pane, int32_t line);

// A component's procedures on the second line and bar: `rows` is the list AllNameProcedures
// gives, and the bar counts them.
void CountProcedures(ProgressBarWindow* window, const vb::Array& rows);

// Whether Cancel ends a walk over a component's procedures after the procedure in hand, or
// waits for the end of the component.
enum class CancelInComponent { Stops, Waits };

// Each procedure of `rows` in turn is named on the second line, the bar set to its index from
// 0, and handed to `work` with its name and the kind the IDE knows it by (an event procedure of
// a control is a plain procedure to the IDE). False when Cancel ended the walk.
template <typename Work>
bool EachProcedure(TracedProc& proc, ProgressBarWindow* window, const vb::Array& rows, Work&& work,
                   CancelInComponent cancel) {
  const int32_t first = rows.LBound(1);
  for (int32_t i = first; i <= rows.UBound(1); ++i) {
    const std::string name = rows(i, mFunctions::kColName).ToString();
    proc.Do([&] {
      if (window) {
        window->Message2(name);
        window->PRBsi2(i - first);
      }
      LetProgressShow(window);
    });
    proc.Do([&] {
      const int32_t kind = rows(i, mFunctions::kColKind).ToLong();
      work(name, static_cast<vbide::vbext_ProcKind>(
                     kind == mFunctions::kProcKindControl ? mFunctions::kProcKindProc : kind));
    });
    if (cancel == CancelInComponent::Stops && window && window->ProgressBarStop()) return false;
  }
  return true;
}

}  // namespace brevanto
