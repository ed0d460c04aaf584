/*
 * Tests cSubclass against a fake window system that each test resets. The test window's procedure
 * logs every message and answers kAnswered with 42. One or more engines then hook that window,
 * with an Owner that logs its Before and After calls. The expected logs fix the order
 * owner-before, window, owner-after, and show how a change or consumption in Before carries on.
 * They also fix how the message tables fill and free their slots, and that the window's own
 * procedure is back in its slot however the hooks end.
 */
#include "explorer/csubclass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/window.h"

namespace brevanto {
namespace {

// An owner that notes what it is shown and can consume or change a message.
class Owner : public iSubclass {
 public:
  explicit Owner(std::vector<std::string>& log, std::string name = "owner")
      : mLog(log), mName(std::move(name)) {}

  // The logged result after the arrow is what the window returned, so a hooked kAnswered logs "->
  // 42".
  void iSubclass_After(win::LRESULT& lReturn, win::HWND, win::UINT uMsg, win::WPARAM wParam,
                       win::LPARAM) override {
    mLog.push_back(mName + " after " + std::to_string(uMsg) + " " + std::to_string(wParam) +
                   " -> " + std::to_string(lReturn));
  }
  // Consuming marks the message handled with result 1; a nonzero changeTo replaces wParam, and the
  // window and After then see that value.
  void iSubclass_Before(bool& bHandled, win::LRESULT& lReturn, win::HWND&, win::UINT& uMsg,
                        win::WPARAM& wParam, win::LPARAM&) override {
    mLog.push_back(mName + " before " + std::to_string(uMsg));
    if (consume) {
      bHandled = true;
      lReturn = 1;
    }
    if (changeTo) wParam = changeTo;
  }

  bool consume = false;
  win::WPARAM changeTo = 0;

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

class SubclassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    // Messages sent while the window is created reach this procedure too, which is why the log is
    // cleared after CreateWindowEx.
    mOriginal = win::MakeWndProc([this](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
      log.push_back("window " + std::to_string(msg) + " " + std::to_string(w));
      // kAnswered appears in the logs as 1280; every other message gets the default answer.
      return msg == kAnswered ? 42 : win::DefWindowProc(h, msg, w, l);
    });
    win::CreateParams params;
    params.className = "VbaWindow";
    params.wndProc = mOriginal;
    hwnd = win::CreateWindowEx(params);
    log.clear();
  }
  void TearDown() override { win::ResetWindowSystem(); }

  win::LRESULT Send(win::UINT msg, win::WPARAM w = 0) { return win::SendMessage(hwnd, msg, w, 0); }

  static constexpr win::UINT kAnswered = 0x500;
  std::vector<std::string> log;
  win::HWND hwnd = 0;
  win::WNDPROC mOriginal = 0;
};

TEST_F(SubclassTest, TablesAddDeleteAndReuseFreeSlots) {
  cSubclass engine;
  struct Step {
    char op;  // a add, d delete
    int32_t msg;
    int32_t count;
    std::vector<int32_t> list;
  };
  // Traced: 15 added twice leaves one entry. Deleting 15 marks its slot -1 but keeps the count at
  // 2. Adding 20 refills that slot even though 20 is already there, and deleting 20 clears only
  // the first match. Adding -1 gives count -1 and an empty list, and deletions change nothing
  // until adding 15 starts a one-entry table. Deleting -1 empties it to count 0.
  const Step steps[] = {
      {'a', 15, 1, {15}},     {'a', 15, 1, {15}},     {'a', 20, 2, {15, 20}},
      {'d', 15, 2, {-1, 20}}, {'a', 20, 2, {20, 20}}, {'d', 20, 2, {-1, 20}},
      {'d', 99, 2, {-1, 20}}, {'a', -1, -1, {}},      {'d', 15, -1, {}},
      {'a', 15, 1, {15}},     {'d', -1, 0, {}},       {'a', 7, 1, {7}},
  };
  for (const Step& step : steps) {
    if (step.op == 'a') {
      engine.AddMsg(step.msg, kMsgAfter);
    } else {
      engine.DelMsg(step.msg, kMsgAfter);
    }
    EXPECT_EQ(engine.MsgCount(kMsgAfter), step.count) << step.op << step.msg;
    EXPECT_EQ(engine.Messages(kMsgAfter), step.list) << step.op << step.msg;
  }
  EXPECT_EQ(engine.MsgCount(kMsgBefore), 0) << "When 1 alone chooses the before table";
}

TEST_F(SubclassTest, TheOwnerSeesOnlyItsMessagesBeforeAndAfterTheWindow) {
  Owner owner(log);
  cSubclass engine;
  engine.Subclass(hwnd, &owner);
  EXPECT_EQ(engine.hWnd(), hwnd);
  Send(kAnswered);
  EXPECT_EQ(log, (std::vector<std::string>{"window 1280 0"})) << "both tables empty";

  log.clear();
  engine.AddMsg(static_cast<int32_t>(kAnswered), kMsgBefore);
  engine.AddMsg(static_cast<int32_t>(kAnswered), kMsgAfter);
  EXPECT_EQ(Send(kAnswered, 3), 42);
  EXPECT_EQ(log, (std::vector<std::string>{"owner before 1280", "window 1280 3",
                                           "owner after 1280 3 -> 42"}));

  // Changed before: the window and After see the change.
  log.clear();
  owner.changeTo = 9;
  Send(kAnswered, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"owner before 1280", "window 1280 9",
                                           "owner after 1280 9 -> 42"}));
  // Consumed before: neither the window nor After sees it.
  log.clear();
  owner.consume = true;
  EXPECT_EQ(Send(kAnswered), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"owner before 1280"}));
  // CallOrigWndProc goes straight to the window's procedure, past the owner, so it answers 42 even
  // while Before consumes.
  EXPECT_EQ(engine.CallOrigWndProc(kAnswered, 0, 0), 42);

  // The second call, on an engine that no longer hooks, must change nothing.
  engine.UnSubClass();
  engine.UnSubClass();
  log.clear();
  Send(kAnswered);
  EXPECT_EQ(log, (std::vector<std::string>{"window 1280 0"}));
  EXPECT_EQ(win::GetWindowLong(hwnd, win::GWL_WNDPROC), mOriginal);
  EXPECT_EQ(engine.CallOrigWndProc(kAnswered, 0, 0), 0) << "idle";
  // After UnSubClass the next AddMsg starts a one-entry table.
  engine.AddMsg(5, kMsgAfter);
  EXPECT_EQ(engine.Messages(kMsgAfter), (std::vector<int32_t>{5}));
}

TEST_F(SubclassTest, HooksUnhookedOutOfOrderLeaveTheChainWorking) {
  Owner first(log, "first"), second(log, "second");
  auto a = std::make_unique<cSubclass>();
  auto b = std::make_unique<cSubclass>();
  a->Subclass(hwnd, &first);
  a->AddMsg(static_cast<int32_t>(kAnswered), kMsgAfter);
  b->Subclass(hwnd, &second);
  b->AddMsg(static_cast<int32_t>(kAnswered), kMsgAfter);
  // With two hooks on one window, After runs for the first hook before the second.
  Send(kAnswered);
  EXPECT_EQ(log, (std::vector<std::string>{"window 1280 0", "first after 1280 0 -> 42",
                                           "second after 1280 0 -> 42"}));

  // The earlier hook goes while the later one stays: the later one keeps its messages and the
  // window keeps its own procedure.
  log.clear();
  // Destroying an engine unhooks it, even when a later hook sits above it in the chain.
  a.reset();
  EXPECT_EQ(Send(kAnswered), 42);
  EXPECT_EQ(log, (std::vector<std::string>{"window 1280 0", "second after 1280 0 -> 42"}));

  // Then the later one goes too: the window's own procedure is back in its slot.
  log.clear();
  b.reset();
  EXPECT_EQ(Send(kAnswered), 42);
  EXPECT_EQ(log, (std::vector<std::string>{"window 1280 0"}));
  Send(kAnswered);
  EXPECT_EQ(win::GetWindowLong(hwnd, win::GWL_WNDPROC), mOriginal);

  // In order, too.
  a = std::make_unique<cSubclass>();
  b = std::make_unique<cSubclass>();
  a->Subclass(hwnd, &first);
  b->Subclass(hwnd, &second);
  b.reset();
  a.reset();
  EXPECT_EQ(win::GetWindowLong(hwnd, win::GWL_WNDPROC), mOriginal);
}

TEST_F(SubclassTest, AnOwnerThatIsGoneIsNeverCalledAndTheWindowGoesOnWithoutIt) {
  auto owner = std::make_unique<Owner>(log);
  cSubclass engine;
  engine.Subclass(hwnd, owner.get());
  engine.AddMsg(kAllMessages, kMsgAfter);
  owner.reset();
  // The window still logs this message, yet the call returns 0. The engine restores the original
  // procedure, so the next message answers 42 without it.
  EXPECT_EQ(Send(kAnswered), 0) << "the message that meets the missing owner";
  EXPECT_EQ(log, (std::vector<std::string>{"window 1280 0"}));
  EXPECT_EQ(win::GetWindowLong(hwnd, win::GWL_WNDPROC), mOriginal);
  log.clear();
  EXPECT_EQ(Send(kAnswered), 42);
}

TEST_F(SubclassTest, NoWindowLeavesTheEngineIdle) {
  Owner owner(log);
  cSubclass engine;
  // A null window leaves the engine idle, so hWnd stays 0 and UnSubClass has nothing to undo.
  engine.Subclass(0, &owner);
  EXPECT_EQ(engine.hWnd(), 0);
  engine.UnSubClass();
  {
    cSubclass dying;
    dying.Subclass(hwnd, &owner);
  }
  EXPECT_EQ(win::GetWindowLong(hwnd, win::GWL_WNDPROC), mOriginal)
      << "destroying an engine that hooks puts the procedure back";
  // A window destroyed while hooked: unhooking afterwards changes nothing.
  cSubclass late;
  late.Subclass(hwnd, &owner);
  // After the window is gone, UnSubClass must still clear hWnd without touching a procedure slot.
  win::DestroyWindow(hwnd);
  late.UnSubClass();
  EXPECT_EQ(late.hWnd(), 0);
}

}  // namespace
}  // namespace brevanto
