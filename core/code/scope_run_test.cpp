/*
 * Drives ScopeRun and EachProcedure against a fake IDE and a real progress window. Each test
 * builds components and hands over a work that records what it saw on the window. The work presses
 * Cancel or closes the window from inside the run. The tests then check the sequence seen, the bar
 * counts, and that Close leaves the shared window slot null.
 */
#include "core/code/scope_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_handler.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "testing/addin_world.h"

namespace brevanto {
namespace {

using testing::CoreTest;

class ScopeRunTest : public CoreTest {
 protected:
  // Code is inserted only when given, so M2 and Other still have a code module, only an empty one.
  std::shared_ptr<vbide::VBComponent> Add(vbide::vbext_ComponentType type, const std::string& name,
                                          const std::string& code = "") {
    // A resource file comes with the project; it cannot be added as a new component.
    auto component = type == vbide::vbext_ct_ResFile
                         ? std::make_shared<vbide::VBComponent>(&mProject->VBComponents(), type)
                         : mProject->VBComponents().Add(type);
    component->SetName(name);
    if (type == vbide::vbext_ct_ResFile) mProject->VBComponents().Append(component);
    if (!code.empty()) component->CodeModule()->InsertLines(1, code);
    return component;
  }

  // The person presses Cancel while the work goes on; the work lets messages run, as a run's
  // work does.
  void PressCancel() {
    // The click lands inside the button, and DoEvents delivers it, after which ProgressBarStop
    // reads true.
    win::MouseClick(mWindow->btmCancel.hWnd(), 2, 2);
    win::DoEvents();
  }

  // What a work saw of a component and of the window when it was handed the component.
  static std::string Seen(vbide::VBComponent& component, vbide::CodeModule* module,
                          ProgressBarWindow& window) {
    // Records the name, " (no code)" for a null module, the first message and first bar caption,
    // and then the second message. For example, "Res (no code) | Res 25% | " shows Res without a
    // module, with the bar at one of four.
    return component.Name() + (module ? "" : " (no code)") + " | " + window.lblMessage1.Caption() +
           " " + window.C1ElaProgressBar1.Caption() + " | " + window.lblMessage2.Caption();
  }

  // Made in the world of the base, and gone before it.
  std::shared_ptr<vbide::VBE> mVbe = vbide::VBE::Create();
  std::shared_ptr<vbide::VBProject> mProject = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  // The slot starts empty, so each ScopeRun makes its window in Open and Close sets the slot back
  // to null.
  std::unique_ptr<ProgressBarWindow> mWindow;
};

TEST_F(ScopeRunTest, TheProjectScopeHandsOverEachComponentAndStopsAfterTheOneInHandOnCancel) {
  Add(vbide::vbext_ct_StdModule, "M1", "Sub A()\r\nEnd Sub");
  Add(vbide::vbext_ct_ResFile, "Res");
  Add(vbide::vbext_ct_StdModule, "M2");
  Add(vbide::vbext_ct_ClassModule, "C3");

  // None walks all four components. Button presses Cancel while Res is in hand, and Frame closes
  // the window through its frame at the same point.
  enum class Stop { None, Button, Frame };
  struct Case {
    Stop stop;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      // A component without code still counts on the bar.
      {Stop::None,
       {"M1 | M1 0% | ", "Res (no code) | Res 25% | ", "M2 | M2 50% | ", "C3 | C3 75% | "}},
      {Stop::Button, {"M1 | M1 0% | ", "Res (no code) | Res 25% | "}},
      // Closed through its frame the window is gone, and the run stops as for Cancel.
      {Stop::Frame, {"M1 | M1 0% | ", "Res (no code) | Res 25% | "}},
  };
  // Each case opens a fresh window, because the previous Close left the slot null.
  for (const Case& c : cases) {
    TracedProc proc("mTest", "Run");
    ScopeRun run(proc, mWindow, "Test Run", ScopeRun::Procedures::Shown);
    std::vector<std::string> seen;
    ScopeWork work;
    work.project = [&](vbide::VBComponent& component, vbide::CodeModule* module) {
      seen.push_back(Seen(component, module, *mWindow));
      if (component.Name() != "Res") return;
      if (c.stop == Stop::Button) PressCancel();
      if (c.stop == Stop::Frame) {
        ASSERT_TRUE(mWindow->CloseBox());
      }
    };
    proc.Run({
        [&] { run.Open(mProject->VBComponents()); },
        [&] {
          EXPECT_EQ(mWindow->Caption(), "Test Run");
          EXPECT_TRUE(mWindow->Visible());
          // A component added meanwhile is not the run's.
          Add(vbide::vbext_ct_StdModule, "Late");
        },
        [&] {
          // The scope's name is not read in the project scope; the components taken at Open are
          // walked.
          run.Walk(Scope{ScopeKind::Project, "Project1"}, work);
        },
    });
    run.Close();

    // Late was added after Open and never appears. The stopping cases end with Res, the component
    // in hand when Cancel came.
    EXPECT_EQ(seen, c.seen) << static_cast<int>(c.stop);
    EXPECT_EQ(mWindow, nullptr);
    // The traced procedure has finished, leaving the error handler's call stack empty.
    EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
    // Removing Late gives the next case the same four components.
    mProject->VBComponents().Remove(mProject->VBComponents().Item("Late"));
  }
}

TEST_F(ScopeRunTest, TheComponentScopeHandsOverTheComponentOfThatNameOnABarOfOne) {
  Add(vbide::vbext_ct_StdModule, "Module1", "Sub A()\r\nEnd Sub");
  Add(vbide::vbext_ct_StdModule, "Other");
  struct Case {
    ScopeRun::Procedures procedures;
    bool secondShown;
    const char* seen;
  };
  // A window shows the second line and bar only where they follow the procedures, and a run
  // that hides them leaves their text alone.
  const Case cases[] = {
      {ScopeRun::Procedures::Shown, true, "Module1 | Module1 0% | "},
      {ScopeRun::Procedures::Hidden, false, "Module1 | Module1 0% | Message2"},
  };
  // Hidden hides the second line and bar but leaves their text, so the label still reads
  // "Message2"; Shown clears it to "".
  for (const Case& c : cases) {
    TracedProc proc("mTest", "Run");
    ScopeRun run(proc, mWindow, "Test Run", c.procedures);
    std::vector<std::string> seen;
    ScopeWork work;
    work.component = [&](vbide::VBComponent& component, vbide::CodeModule* module) {
      seen.push_back(Seen(component, module, *mWindow));
      EXPECT_EQ(mWindow->PRBCount1(), 1);
      EXPECT_EQ(mWindow->lblMessage2.Visible(), c.secondShown);
      EXPECT_EQ(mWindow->C1ElaProgressBar2.Visible(), c.secondShown);
    };
    proc.Run({
        [&] { run.Open(mProject->VBComponents()); },
        [&] {
          // Names compare without regard to case, so "MODULE1" finds Module1.
          run.Walk(Scope{ScopeKind::Component, "MODULE1"}, work);
        },
        [&] {
          // No component bears this name, so this walk hands over nothing and seen keeps a single
          // entry.
          run.Walk(Scope{ScopeKind::Component, "Nothing"}, work);
        },
    });
    run.Close();
    EXPECT_EQ(seen, std::vector<std::string>{c.seen});
    EXPECT_EQ(mWindow, nullptr);
  }
}

TEST_F(ScopeRunTest, TheMethodScopeClearsTheLinesOfAWindowMadeBeforeTheRun) {
  Add(vbide::vbext_ct_StdModule, "Module1", "Sub A()\r\nEnd Sub");
  // This window is made before the run and holds earlier text. It is reused, and the method scope
  // clears both of its lines before the work runs.
  mWindow = std::make_unique<ProgressBarWindow>();
  ProgressBarWindow* made = mWindow.get();
  made->Message1("Earlier");
  made->Message2("Earlier");
  TracedProc proc("mTest", "Run");
  ScopeRun run(proc, mWindow, "Test Run", ScopeRun::Procedures::Shown);
  int methods = 0;
  ScopeWork work;
  work.project = work.component = [](vbide::VBComponent&, vbide::CodeModule*) {
    ADD_FAILURE() << "no component is handed over in the method scope";
  };
  work.method = [&] {
    ++methods;
    EXPECT_EQ(mWindow.get(), made);
    EXPECT_EQ(mWindow->lblMessage1.Caption(), "");
    EXPECT_EQ(mWindow->lblMessage2.Caption(), "");
    EXPECT_EQ(mWindow->PRBCount1(), 1);
    // The method scope never looks at Cancel, but Cancelled still reads it after the walk.
    PressCancel();
  };
  proc.Run({
      [&] { run.Open(mProject->VBComponents()); },
      [&] {
        run.Walk(Scope{ScopeKind::Method, "A"}, work);
      },
  });
  EXPECT_EQ(methods, 1);
  EXPECT_TRUE(run.Cancelled());
  run.Close();
  EXPECT_EQ(mWindow, nullptr);
  // The slot is null after Close, so Cancelled is false although Cancel was pressed.
  EXPECT_FALSE(run.Cancelled());
  run.Close();  // nothing left to close
}

TEST_F(ScopeRunTest, EachProcedureIsNamedOnTheSecondBarWithTheKindTheIdeKnowsItBy) {
  auto module = Add(vbide::vbext_ct_StdModule, "Module1",
                    "Sub A()\r\nEnd Sub\r\n"
                    "Property Get V() As Long\r\nEnd Property\r\n"
                    "Property Let V(n As Long)\r\nEnd Property\r\n"
                    "Sub cmdOK_Click()\r\nEnd Sub")
                    ->CodeModule();
  // The list marks row 3, cmdOK_Click, with the control kind, and EachProcedure hands it on as
  // kind 0.
  const vb::Variant rows = mFunctions::AllNameProcedures(module.get(), "cmdOK");
  ASSERT_TRUE(rows.IsArray());
  ASSERT_EQ(rows.GetArray()(3, mFunctions::kColKind).ToLong(), mFunctions::kProcKindControl);

  struct Case {
    CancelInComponent cancel;
    bool done;
    std::vector<std::string> seen;
  };
  // The second bar steps 0%, 25%, 50% and 75% over four rows. Stops returns false right after the
  // first V, where Cancel is pressed. Waits runs through the Let V (kind 1) to cmdOK_Click (kind
  // 0) and returns true.
  const Case cases[] = {
      {CancelInComponent::Stops, false, {"A 0 0%", "V 3 25%"}},
      {CancelInComponent::Waits, true, {"A 0 0%", "V 3 25%", "V 1 50%", "cmdOK_Click 0 75%"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own shown window, since every case unloads its window at the end.
    mWindow = std::make_unique<ProgressBarWindow>();
    mWindow->Show(forms::vbModeless);
    TracedProc proc("mTest", "Module");
    std::vector<std::string> seen;
    bool done = false;
    proc.Run({
        [&] { CountProcedures(mWindow.get(), rows.GetArray()); },
        [&] {
          done = EachProcedure(
              proc, mWindow.get(), rows.GetArray(),
              [&](const std::string& name, vbide::vbext_ProcKind kind) {
                EXPECT_EQ(mWindow->lblMessage2.Caption(), name);
                seen.push_back(name + " " + std::to_string(kind) + " " +
                               mWindow->C1ElaProgressBar2.Caption());
                if (name == "V") PressCancel();
              },
              c.cancel);
        },
    });
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(seen, c.seen);
    // CountProcedures set the second bar's count from the row bounds, 0 to 3.
    EXPECT_EQ(mWindow->PRBCount2(), 4);
    forms::Unload(*mWindow);
  }
  // Outside a run there is no window to name them on; the work still gets each one.
  int handed = 0;
  TracedProc proc("mTest", "Module");
  // With a null window nothing is shown and Cancel is never looked at, yet the work still gets all
  // four rows.
  proc.Run([&] {
    EachProcedure(
        proc, nullptr, rows.GetArray(),
        [&](const std::string&, vbide::vbext_ProcKind) { ++handed; }, CancelInComponent::Stops);
  });
  EXPECT_EQ(handed, 4);
}

}  // namespace
}  // namespace brevanto
