/*
 * Carries out a ScopeRun. Open copies the components and shows the progress window, and Walk
 * dispatches on the scope kind. HandOver names each component and passes it to the work with its
 * code module, and Close takes the window down. The traced procedure and the window slot are the
 * caller's and held by reference, so Close empties the caller's own unique_ptr.
 */
#include "core/code/scope_run.h"

#include <utility>

#include "platform/vb/strings.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"

namespace brevanto {

// Both proc and window are references and must outlive the run.
ScopeRun::ScopeRun(TracedProc& proc, std::unique_ptr<ProgressBarWindow>& window,
                   std::string caption, Procedures procedures)
    : mProc(proc), mWindow(window), mCaption(std::move(caption)), mProcedures(procedures) {}

void ScopeRun::Open(vbide::VBComponents& components) {
  mComponents.assign(components.begin(), components.end());
  // A window already in the caller's slot is reused; otherwise one is made and stored in that
  // slot.
  if (!mWindow) mWindow = std::make_unique<ProgressBarWindow>();
  ProgressBarWindow& window = *mWindow;
  window.SetCaption(mCaption);
  window.PRBCount1(static_cast<int32_t>(mComponents.size()));
  window.PRBsi1(0);
  if (mProcedures == Procedures::Shown) {
    window.PRBsi2(0);
  } else {
    window.C1ElaProgressBar2.SetVisible(false);
    window.lblMessage2.SetVisible(false);
  }
  window.Show(forms::vbModeless);
  win::DoEvents();
}

void ScopeRun::Walk(const Scope& scope, const ScopeWork& work) {
  switch (scope.kind) {
    case ScopeKind::Project:
      EachComponent(work.project);
      break;
    case ScopeKind::Component:
      NamedComponent(scope.name, work.component);
      break;
    case ScopeKind::Method:
      mProc.Do([&] {
        ShowComponent("");
        if (mWindow) mWindow->PRBCount1(1);
        LetProgressShow(mWindow.get());
      });
      work.method();
      break;
  }
}

void ScopeRun::EachComponent(const ScopeWork::ComponentWork& work) {
  for (const auto& component : mComponents) {
    // The break comes before the step. With four components and Cancel pressed during the second,
    // the first bar stays at 1 of 4, or 25%.
    if (!HandOver(*component, work)) break;
    mProc.Do([&] {
      if (mWindow) mWindow->PRBsi1(mWindow->PRBsi1() + 1);
      LetProgressShow(mWindow.get());
    });
  }
}

void ScopeRun::NamedComponent(const std::string& name, const ScopeWork::ComponentWork& work) {
  for (const auto& component : mComponents) {
    // All components are compared. When none matches, the work is never called.
    if (!vb::EqualsNoCase(component->Name(), name)) continue;
    mProc.Do([&] {
      if (mWindow) mWindow->PRBCount1(1);
    });
    if (!HandOver(*component, work)) break;
  }
}

bool ScopeRun::HandOver(vbide::VBComponent& component, const ScopeWork::ComponentWork& work) {
  mProc.Do([&] {
    ShowComponent(component.Name());
    LetProgressShow(mWindow.get());
  });
  std::shared_ptr<vbide::CodeModule> module;
  mProc.Do([&] { module = component.CodeModule(); });
  work(component, module.get());
  return !Cancelled();
}

void ScopeRun::ShowComponent(const std::string& name) {
  if (!mWindow) return;
  mWindow->Message1(name);
  if (mProcedures == Procedures::Shown) mWindow->Message2("");
}

bool ScopeRun::Cancelled() const {
  return mWindow != nullptr && mWindow->ProgressBarStop();
}

void ScopeRun::Close() {
  if (!mWindow) return;
  // Each step sits under ResumeNext, so a failing Hide does not stop the unload or the reset.
  // IsLoaded skips the unload for a window already gone, as after closing it through its frame.
  ResumeNext([&] { mWindow->Hide(); });
  ResumeNext([&] {
    if (mWindow->IsLoaded()) forms::Unload(*mWindow);
  });
  // Resetting the referenced slot leaves the caller's pointer null, so Cancelled reads false from
  // then on.
  mWindow.reset();
}

void LetProgressShow(ProgressBarWindow* window) {
  if (window) window->Refresh();
  win::DoEvents();
}

void PlaceCaret(vbide::CodePane& pane, int32_t line) {
  pane.SetTopLine(line);
  pane.SetSelection(line, 1, line, 1);
}

void CountProcedures(ProgressBarWindow* window, const vb::Array& rows) {
  // The bounds are inclusive: LBound 0 and UBound 3 count 4 procedures.
  if (window) window->PRBCount2(rows.UBound(1) - rows.LBound(1) + 1);
  LetProgressShow(window);
}

}  // namespace brevanto
