/*
 * Tests for the command bar collection. Each test builds a fresh CommandBars, mostly with the
 * Toolbar fixture, and checks behaviour through the public calls. Lookups are by name, caption,
 * index or slash path, and failures are checked by the error number they raise. The tests also
 * cover click events and cancelling a built-in command, enabled state, deletion and its observer,
 * a face pasted from the clipboard, placement properties, and Project menu items that call
 * ProjectCommands callbacks.
 */
#include "platform/vbide/command_bars.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vbide/component.h"
#include "platform/win/clipboard.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"
#include "testing/vb_errors.h"

namespace vbide {
namespace {

using testkit::ErrorNumberOf;

// A toolbar like the add-in's: buttons, a pop-up with a sub-pop-up whose caption holds "/".
struct Toolbar {
  std::shared_ptr<CommandBar> bar;
  std::shared_ptr<CommandBarControl> button;
  std::shared_ptr<CommandBarControl> popup;
  std::shared_ptr<CommandBarControl> sub;
  std::shared_ptr<CommandBarControl> item;

  // The caption "Select / With" contains the path separator, so FindControl must still match a
  // caption that itself has a "/" in it.
  explicit Toolbar(CommandBars& bars) {
    // The final true is what makes Temporary() report true further down.
    bar = bars.Add(std::string("Brevanto"), msoBarTop, std::nullopt, true);
    button = bar->Controls().Add(msoControlButton, 1);
    button->SetCaption("Code Formatter");
    popup = bar->Controls().Add(msoControlPopup);
    popup->SetCaption("Brevanto");
    sub = popup->Controls().Add(msoControlPopup, 1);
    sub->SetCaption("Select / With");
    item = sub->Controls().Add(msoControlButton, 1);
    item->SetCaption("With ... End With");
  }
};

// Bar names match without regard to case, so "BREVANTO" counts as a duplicate and raises 5. A
// missing name raises 5, an index out of range raises 9, and a position the collection does not
// know, such as 42, raises 5. Find returns nullptr instead of raising.
TEST(CommandBars, AddFindsByNameAndRefusesDuplicates) {
  CommandBars bars;
  Toolbar t(bars);
  EXPECT_EQ(bars.Item("brevanto"), t.bar);
  EXPECT_EQ(bars("Brevanto")->Name(), "Brevanto");
  EXPECT_FALSE(t.bar->Visible());  // new bars start hidden
  EXPECT_TRUE(t.bar->Temporary());
  EXPECT_EQ(t.bar->Position(), msoBarTop);
  // A bar added at the top goes on a later row than the built-in menu bar.
  EXPECT_GT(t.bar->RowIndex(), bars.Item("Menu Bar")->RowIndex());
  EXPECT_EQ(ErrorNumberOf([&] { bars.Item("Nothing"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { bars.Item(99); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { bars.Add(std::string("BREVANTO")); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { bars.Add(std::string("Other"), 42); }), 5);
  EXPECT_EQ(bars.Find("Nothing"), nullptr);
}

// Indices start at 1, so Item(0) raises 9. Adding before index 1 moves the old button to index 2.
// Control type 3 is refused, and so is a before index of 9 when the bar holds only three controls.
TEST(CommandBars, ControlsByPositionCaptionAndBefore) {
  CommandBars bars;
  Toolbar t(bars);
  auto& controls = t.bar->Controls();
  EXPECT_EQ(controls.Count(), 2);
  EXPECT_EQ(controls.Item(1), t.button);
  EXPECT_EQ(controls.Item("code formatter"), t.button);
  auto first = controls.Add(msoControlButton, 1, std::nullopt, 1);
  first->SetCaption("&Project Explorer");
  EXPECT_EQ(controls.Item(1), first);
  EXPECT_EQ(t.button->Index(), 2);
  EXPECT_EQ(controls.Item("Project Explorer"), first);  // the access key's "&" is not compared
  EXPECT_EQ(ErrorNumberOf([&] { controls.Item("Missing"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { controls.Item(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { controls.Add(3); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { controls.Add(msoControlButton, 1, std::nullopt, 9); }), 5);
  // Members of the other kind of control are not there.
  EXPECT_EQ(ErrorNumberOf([&] { t.popup->SetFaceId(5); }), kObjectDoesntSupport);
  // A button has no Controls, just as a pop-up has no FaceId, and both raise kObjectDoesntSupport
  // instead of doing nothing.
  EXPECT_EQ(ErrorNumberOf([&] { t.button->Controls(); }), kObjectDoesntSupport);
}

// The first segment names a bar and each later one a caption, matched without "&" and without
// regard to case. The path "Menu Bar/Project/Add Module" reaches "Add &Module".
TEST(CommandBars, FindControlFollowsCaptionPaths) {
  CommandBars bars;
  Toolbar t(bars);
  EXPECT_EQ(bars.FindControl("Brevanto/Code Formatter"), t.button);
  EXPECT_EQ(bars.FindControl("Brevanto/Brevanto"), t.popup);
  EXPECT_EQ(bars.FindControl("Brevanto/Brevanto/Select / With/With ... End With"), t.item);
  EXPECT_EQ(bars.FindControl("Menu Bar/Project/Add Module")->Caption(), "Add &Module");
  try {
    bars.FindControl("Brevanto/Brevanto/Nope/x");
    ADD_FAILURE() << "a missing caption was found";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 5);
    // The description quotes the part of the path that was left unmatched, here "Nope/x", and not
    // only the first segment that failed.
    EXPECT_THAT(e.Description(), testing::HasSubstr("has no \"Nope/x\""));
  }
  // A path that goes on past a button raises 5. So does a path naming an unknown bar, or a path
  // that is only a bar name.
  EXPECT_EQ(ErrorNumberOf([&] { bars.FindControl("Brevanto/Code Formatter/More"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { bars.FindControl("Nobar/Code Formatter"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { bars.FindControl("Brevanto"); }), 5);
}

// The control passes itself to each handler in connection order. All handlers share the same
// handled flag, so the second one sees what the first set. Release disconnects a handler.
TEST(CommandBars, ClickEventObjectFiresAndCanCancelTheCommand) {
  CommandBars bars;
  Toolbar t(bars);
  auto events = CommandBarEventsOf(t.button);
  EXPECT_EQ(CommandBarEventsOf(t.button), events);  // one event object per control
  std::vector<std::string> heard;
  auto first =
      events->Click.Connect([&](std::shared_ptr<CommandBarControl> control, bool& handled, bool&) {
        heard.push_back("first:" + control->Caption());
        handled = true;
      });
  auto second =
      events->Click.Connect([&](std::shared_ptr<CommandBarControl>, bool& handled, bool&) {
        heard.push_back(handled ? "second saw handled" : "second");
      });
  t.button->Execute();
  EXPECT_THAT(heard, testing::ElementsAre("first:Code Formatter", "second saw handled"));

  first.Release();
  heard.clear();
  t.button->Execute();
  EXPECT_THAT(heard, testing::ElementsAre("second"));

  // CancelDefault keeps a built-in command from running.
  int ran = 0;
  auto addModule = bars.FindControl("Menu Bar/Project/Add Module");
  // The built-in command counts its runs, so the test can tell whether cancelDefault stopped it.
  addModule->SetBuiltInCommand([&] { ++ran; }, {});
  auto cancel = addModule->Events()->Click.Connect(
      [](std::shared_ptr<CommandBarControl>, bool&, bool& cancelDefault) { cancelDefault = true; });
  addModule->Execute();
  EXPECT_EQ(ran, 0);
  cancel.Release();
  addModule->Execute();
  EXPECT_EQ(ran, 1);
  // Asking for the events of a null control raises 5.
  EXPECT_EQ(ErrorNumberOf([] { CommandBarEventsOf(nullptr); }), 5);
}

// A disabled parent pop-up blocks its child just as disabling the child does. Either way Execute
// raises 5 and no handler runs, so clicks ends at 1, from the single run made while both are
// enabled.
TEST(CommandBars, DisabledControlsDoNotRun) {
  CommandBars bars;
  Toolbar t(bars);
  int clicks = 0;
  auto sink = t.item->Events()->Click.Connect(
      [&](std::shared_ptr<CommandBarControl>, bool&, bool&) { ++clicks; });
  t.sub->SetEnabled(false);
  EXPECT_EQ(ErrorNumberOf([&] { t.item->Execute(); }), 5);
  t.sub->SetEnabled(true);
  t.item->SetEnabled(false);
  EXPECT_EQ(ErrorNumberOf([&] { t.item->Execute(); }), 5);
  t.item->SetEnabled(true);
  t.item->Execute();
  EXPECT_EQ(clicks, 1);
}

TEST(CommandBars, DeleteRemovesAndLeavesDeadObjects) {
  CommandBars bars;
  Toolbar t(bars);
  int deletedControls = 0;
  // The observer is called once for each deleted control.
  struct Watch : CommandBars::Observer {
    int* count;
    void ControlDeleted(CommandBarControl&) override { ++*count; }
  } watch;
  watch.count = &deletedControls;
  bars.SetObserver(&watch);

  auto events = t.button->Events();
  t.button->Delete();
  EXPECT_EQ(deletedControls, 1);
  EXPECT_EQ(t.bar->Controls().Count(), 1);
  EXPECT_TRUE(t.button->Deleted());
  // Any member of a deleted control raises kAutomationError, including the Control of an events
  // object taken before the delete.
  EXPECT_EQ(ErrorNumberOf([&] { t.button->Caption(); }), kAutomationError);
  EXPECT_EQ(ErrorNumberOf([&] { events->Control(); }), kAutomationError);

  int before = bars.Count();
  t.bar->Delete();
  EXPECT_EQ(bars.Count(), before - 1);
  EXPECT_EQ(bars.Find("Brevanto"), nullptr);
  EXPECT_EQ(ErrorNumberOf([&] { t.bar->Visible(); }), kAutomationError);
  // Deleting a bar also kills the controls nested under it, so the sub-pop-up's item is dead too.
  EXPECT_EQ(ErrorNumberOf([&] { t.item->Execute(); }), kAutomationError);
  EXPECT_EQ(ErrorNumberOf([&] { bars.Item("Menu Bar")->Delete(); }), 5);  // built in
  // watch is declared after bars, so it is destroyed first. The observer pointer is cleared while
  // watch still exists.
  bars.SetObserver(nullptr);

  // The name is free again.
  EXPECT_NE(bars.Add(std::string("Brevanto")), nullptr);
}

TEST(CommandBars, PasteFaceTakesTheClipboardPicture) {
  // The window system is reset first so the clipboard starts from a known state.
  win::ResetWindowSystem();
  CommandBars bars;
  Toolbar t(bars);
  win::Clipboard::Clear();
  // PasteFace raises 5 when the clipboard is empty and also when it holds text instead of a
  // picture.
  EXPECT_EQ(ErrorNumberOf([&] { t.button->PasteFace(); }), 5);
  win::Clipboard::SetText("not a picture");
  EXPECT_EQ(ErrorNumberOf([&] { t.button->PasteFace(); }), 5);

  win::Picture picture;
  picture.handle = 77;
  picture.resourceId = 105;
  picture.width = 16;
  picture.height = 16;
  win::Clipboard::SetData(picture);
  t.button->SetFaceId(3253);
  // Pasting a picture sets Face and resets FaceId to 0. Setting a FaceId afterwards empties Face
  // again, so the two never hold values at the same time.
  t.button->PasteFace();
  EXPECT_FALSE(t.button->Face().IsEmpty());
  EXPECT_EQ(t.button->Face().resourceId, 105);
  EXPECT_EQ(t.button->FaceId(), 0);
  t.button->SetFaceId(984);
  EXPECT_TRUE(t.button->Face().IsEmpty());
  EXPECT_EQ(ErrorNumberOf([&] { t.button->SetStyle(7); }), 5);
}

TEST(CommandBars, PlacementPropertiesKeepWhatIsSet) {
  CommandBars bars;
  Toolbar t(bars);
  // Each setter's value is read back unchanged, including a negative Left.
  t.bar->SetVisible(true);
  t.bar->SetPosition(msoBarLeft);
  t.bar->SetTop(120);
  t.bar->SetLeft(-4);
  t.bar->SetRowIndex(3);
  EXPECT_TRUE(t.bar->Visible());
  EXPECT_EQ(t.bar->Position(), msoBarLeft);
  EXPECT_EQ(t.bar->Top(), 120);
  EXPECT_EQ(t.bar->Left(), -4);
  EXPECT_EQ(t.bar->RowIndex(), 3);
  t.bar->SetRowIndex(msoBarRowLast);
  EXPECT_EQ(t.bar->RowIndex(), 0);  // alone on the left dock
  // Position 9 is refused, and so is msoBarMenuBar for a bar that is not the menu bar.
  EXPECT_EQ(ErrorNumberOf([&] { t.bar->SetPosition(9); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { t.bar->SetPosition(msoBarMenuBar); }), 5);
}

TEST(CommandBars, ProjectMenuAddsThroughTheIde) {
  std::vector<int32_t> added;
  bool haveProject = false;
  CommandBars::ProjectCommands commands;
  // canAdd decides whether each Add item is enabled, and add receives the component type when the
  // item runs.
  commands.canAdd = [&](int32_t type) { return haveProject && type != vbext_ct_DocObject; };
  commands.add = [&](int32_t type) { added.push_back(type); };
  CommandBars bars(commands);
  auto project = bars.Item("Menu Bar")->Controls().Item("Project");

  const std::pair<const char*, int32_t> kinds[] = {
      {"Add Form", vbext_ct_VBForm},
      {"Add MDI Form", vbext_ct_VBMDIForm},
      {"Add Module", vbext_ct_StdModule},
      {"Add Class Module", vbext_ct_ClassModule},
      {"Add User Control", vbext_ct_UserControl},
      {"Add Property Page", vbext_ct_PropPage},
  };
  for (const auto& [caption, type] : kinds) {
    auto item = project->Controls().Item(caption);
    // While canAdd returns false, each item reports disabled and Execute raises 5 without calling
    // add.
    EXPECT_FALSE(item->Enabled()) << caption << " without a project";
    EXPECT_EQ(ErrorNumberOf([&] { item->Execute(); }), 5) << caption;
  }
  haveProject = true;
  // Each item calls add once with its own type, in the order the items run.
  for (const auto& [caption, type] : kinds) project->Controls().Item(caption)->Execute();
  EXPECT_EQ(added,
            (std::vector<int32_t>{vbext_ct_VBForm, vbext_ct_VBMDIForm, vbext_ct_StdModule,
                                  vbext_ct_ClassModule, vbext_ct_UserControl, vbext_ct_PropPage}));
  // These items stay disabled even when a project is present.
  EXPECT_FALSE(project->Controls().Item("Add User Document")->Enabled());
  for (const char* designer : {"Add WebClass", "Add Data Report", "Add HTML Page",
                               "Add Data Environment", "Add File..."}) {
    EXPECT_FALSE(project->Controls().Item(designer)->Enabled()) << designer;
  }
}

}  // namespace
}  // namespace vbide
