#include "platform/vbide/events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace vbide {
namespace {

// One event's handlers: the first lets the second go and connects a third while the raise runs.
// The second still hears that raise, the third only the next one.
TEST(Events, ARaiseCallsTheHandlersConnectedWhenItBegan) {
  EventSource<int> event;
  std::vector<std::string> heard;
  Subscription second;
  Subscription third;
  auto first = event.Connect([&](int n) {
    heard.push_back("first " + std::to_string(n));
    if (n != 1) return;
    second.Release();
    third = event.Connect([&](int m) { heard.push_back("third " + std::to_string(m)); });
  });
  second = event.Connect([&](int n) { heard.push_back("second " + std::to_string(n)); });
  event.Raise(1);
  event.Raise(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1", "first 2", "third 2"}));
  EXPECT_EQ(event.HandlerCount(), 2);
}

// The IDE raises on every event object alive when the raise begins: a sink that drops its object
// and makes a new one while another sink of the same raise runs (as showing a tool window again
// may do) hears the raise once, through the object it had, and the next raise through the new one.
TEST(Events, ASinkRemadeDuringARaiseHearsItOnceAndTheNextThroughItsNewObject) {
  auto vbe = VBE::Create();
  auto project = vbe->VBProjects().Add(vbext_pt_StandardExe);
  std::vector<std::string> heard;

  struct Sink {
    std::shared_ptr<VBComponentsEvents> events;
    Subscription added;
  } explorer;
  auto listen = [&] {
    explorer.added = Subscription();
    explorer.events = vbe->Events().VBComponentsEvents();
    explorer.added = explorer.events->ItemAdded.Connect(
        [&](std::shared_ptr<VBComponent> c) { heard.push_back("explorer " + c->Name()); });
  };

  // The add-in's sink, connected first, makes the other sink listen again at every add.
  auto addIn = vbe->Events().VBComponentsEvents();
  auto addInAdded = addIn->ItemAdded.Connect([&](std::shared_ptr<VBComponent> c) {
    heard.push_back("add-in " + c->Name());
    listen();
  });
  listen();
  project->VBComponents().Add(vbext_ct_StdModule);
  project->VBComponents().Add(vbext_ct_ClassModule);
  EXPECT_EQ(heard, (std::vector<std::string>{"add-in Module1", "explorer Module1", "add-in Class1",
                                             "explorer Class1"}));

  // The same for the projects' events: an object asked for during the raise hears only the next.
  heard.clear();
  std::shared_ptr<VBProjectsEvents> late;
  Subscription lateAdded;
  auto projects = vbe->Events().VBProjectsEvents();
  auto projectAdded = projects->ItemAdded.Connect([&](std::shared_ptr<VBProject> p) {
    heard.push_back("first " + p->Name());
    if (late) return;
    late = vbe->Events().VBProjectsEvents();
    lateAdded = late->ItemAdded.Connect(
        [&](std::shared_ptr<VBProject> q) { heard.push_back("late " + q->Name()); });
  });
  vbe->VBProjects().Add(vbext_pt_StandardExe);
  vbe->VBProjects().Add(vbext_pt_StandardExe);
  EXPECT_EQ(heard, (std::vector<std::string>{"first Project2", "first Project3", "late Project3"}));
}

}  // namespace
}  // namespace vbide
