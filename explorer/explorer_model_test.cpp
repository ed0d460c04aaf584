/*
 * Exercises the explorer model's keyed collections: a project list whose item(key) creates any
 * missing child, groups addressed by component type number, and components holding members keyed
 * by name and kind. The tests check case-insensitive look-up and creation order. They also check
 * that a removed member comes back empty and last, and that removal during an enumeration visits
 * each child once. Duplicate, missing and non-numeric keys raise errors instead of adding
 * anything.
 */
#include "explorer/explorer_model.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "testing/vb_errors.h"

namespace brevanto {
namespace {

using testkit::ErrorNumberOf;

// Collects each member's NameAndType in the component's iteration order, so a test can compare the
// order in which members were first asked for.
std::vector<std::string> MemberKeys(const cComponentes& component) {
  std::vector<std::string> keys;
  for (const auto& member : component) keys.push_back(member->NameAndType());
  return keys;
}

TEST(ExplorerModelTest, ItemCreatesAMissingChildNamedFromItsKeyAndFindsItAgainInAnyCase) {
  cProjecteses projects;
  auto project = projects.item("Project1[Project1.vbp]");
  EXPECT_EQ(project->Name(), "Project1[Project1.vbp]");
  EXPECT_EQ(project->VBProjectName(), "");
  EXPECT_EQ(project->IcoProject(), 0);

  // item(5) and item("5") reach the same group, so a group key is the component type number, given
  // either as an integer or as its digits.
  auto form = project->item(5)->item("Form1");
  form->CountOfLines(12);
  // Another spelling of the key finds the child unchanged, its name as first given.
  auto again = project->item("5")->item("FORM1");
  EXPECT_EQ(again, form);
  EXPECT_EQ(again->Name(), "Form1");
  EXPECT_EQ(again->CountOfLines(), 12);
  // The group takes its TypeComponent from the key it was created under.
  EXPECT_EQ(project->item(5)->TypeComponent(), 5);
  EXPECT_EQ(project->Count(), 1);

  // A member comes back with all its fields; only the caller overwrites them.
  auto load = form->item("Form_Load [Ctl]");
  // Name is set apart from the key, so later look-ups still go by "Form_Load [Ctl]" while Name
  // reads "Form_Load".
  load->Name("Form_Load");
  load->vbext(99);
  load->ProcBodyLine(7);
  EXPECT_EQ(form->item("form_load [ctl]")->ProcBodyLine(), 7);
  EXPECT_EQ(form->item("Form_Load [Ctl]")->vbext(), 99);
}

TEST(ExplorerModelTest, ChildrenKeepTheOrderInWhichTheyWereFirstAsked) {
  cComponentes component;
  for (const char* key : {"Caption [Get]", "Caption [Let]", "Main [Proc]", "Caption [Set]"})
    component.item(key);
  // Asking again in another case finds the existing member, so the list keeps its four entries in
  // first-asked order.
  component.item("CAPTION [GET]");
  EXPECT_EQ(MemberKeys(component), (std::vector<std::string>{"Caption [Get]", "Caption [Let]",
                                                             "Main [Proc]", "Caption [Set]"}));

  // Removed and asked for again, a member comes back empty and last.
  component.item("Main [Proc]")->ProcCountLines(9);
  // Remove matches its key without regard to case, just as item does.
  component.Remove("main [proc]");
  auto back = component.item("Main [Proc]");
  EXPECT_EQ(back->ProcCountLines(), 0);
  EXPECT_EQ(back->Name(), "");
  EXPECT_EQ(MemberKeys(component), (std::vector<std::string>{"Caption [Get]", "Caption [Let]",
                                                             "Caption [Set]", "Main [Proc]"}));

  // A walk that removes as it goes sees every child once.
  for (const auto& member : component.NewEnum()) component.Remove(member->NameAndType());
  EXPECT_EQ(component.Count(), 0);
}

TEST(ExplorerModelTest, FailuresReachTheCaller) {
  cTypeComponentes group;
  auto module = std::make_shared<cComponentes>();
  group.Add(module, "Module1");
  struct Case {
    const char* what;
    std::function<void()> statement;
    int32_t error;
  };
  cProjectes project;
  // Each case pairs a statement with the VB error number that ErrorNumberOf must report for it.
  const Case cases[] = {
      {"a duplicate key", [&] { group.Add(std::make_shared<cComponentes>(), "MODULE1"); }, 457},
      {"a missing key", [&] { group.Remove("Module2"); }, 5},
      {"a group key that is no number", [&] { project.item("Forms"); }, 13},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf(c.statement), c.error) << c.what;
  EXPECT_EQ(project.Count(), 0) << "a failed look-up adds nothing";

  // After Clear, Find answers null for a key that was there rather than raising.
  group.Clear();
  EXPECT_EQ(group.Count(), 0);
  EXPECT_EQ(group.Find("Module1"), nullptr);
}

}  // namespace
}  // namespace brevanto
