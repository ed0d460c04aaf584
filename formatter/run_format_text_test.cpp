#include "formatter/run_format_text.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/dialogs/progress_bar_window.h"
#include "platform/forms/user.h"
#include "platform/win/message.h"
#include "testing/formatter_world.h"
#include "testing/seeds.h"
#include "testing/vb_shapes.h"

namespace brevanto {
namespace {

class RunFormatTextTest : public testing::FormatterTest {
 protected:
  void SetUp() override {
    FormatterTest::SetUp();
    Personal(
        "INSERT INTO FormatText VALUES ('SUB', Yes, 1, 0);"
        "INSERT INTO FormatText VALUES ('PUBLIC SUB', Yes, 2, 0);"
        "INSERT INTO FormatText VALUES ('PUBLIC PROPERTY', Yes, 2, 0);"
        "INSERT INTO FormatText VALUES ('END SUB', Yes, 0, 0);"
        "INSERT INTO FormatText VALUES ('END PROPERTY', Yes, 0, 0);"
        "INSERT INTO FormatText VALUES ('IF', Yes, 0, 0);"
        "INSERT INTO FormatText VALUES ('END IF', Yes, 0, 0);");
  }

  void Run(const std::string& item) {
    mFormatText::RunFormatText(mProject->VBComponents(), ParseScopeItem(item));
  }

  // A progress window made before the run, which the run then uses, so that a check can watch
  // the first message line change.
  ProgressBarWindow& WatchedProgress(std::vector<std::string>& messages) {
    mFormatText::ProgressWindow = std::make_unique<ProgressBarWindow>();
    ProgressBarWindow& window = *mFormatText::ProgressWindow;
    window.lblMessage1.Change.Connect([&window, &messages] {
      messages.push_back(window.lblMessage1.Caption() + " " + window.C1ElaProgressBar1.Caption() +
                         (window.C1ElaProgressBar2.Visible() ? " bar2" : ""));
    });
    return window;
  }
};

TEST_F(RunFormatTextTest, ProjectScopeFormatsEachComponentWithItsOwnText) {
  auto plain = Component(1, "Plain", "Sub A()\r\nIf x Then\r\ny = 1\r\nEnd If\r\nEnd Sub");
  auto onlyDeclarations = Component(2, "OnlyDecl", "Option Explicit\r\nPrivate m As Long");
  auto form = Component(5, "frmEmpty", "");
  auto main = Component(1, "Main", "Option Explicit\r\n\r\nPublic Sub Go()\r\nx = 1\r\nEnd Sub");
  std::vector<std::string> messages;
  WatchedProgress(messages);
  forms::TranscriptLog transcript;

  Run("Current Project   [Demo]");

  // Without declarations the formatted text starts at line 1.
  EXPECT_EQ(Code(plain), "\r\nSub A()\r\n    If x Then\r\n        y = 1\r\n    End If\r\nEnd Sub");
  EXPECT_EQ(Code(onlyDeclarations), "Option Explicit\r\nPrivate m As Long");
  EXPECT_EQ(Code(form), "");
  EXPECT_EQ(Code(main), "Option Explicit\r\n\r\n\r\nPublic Sub Go()\r\n    x = 1\r\nEnd Sub");

  // The first bar counts the components done, the one without code included.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Plain 0%", "OnlyDecl 25%", "frmEmpty 50%", "Main 75%"}));
  EXPECT_EQ(mFormatText::ProgressWindow, nullptr);
  EXPECT_EQ(transcript.Lines(), (std::vector<std::string>{
                                    "form ProgressBarWindow shown \"Format Text\"",
                                    "form ProgressBarWindow hidden",
                                    "form ProgressBarWindow unloaded",
                                }));
  EXPECT_TRUE(gErrorHandler->CallStackNames().empty());
}

TEST_F(RunFormatTextTest, CancelEndsTheProjectRunAfterTheComponentInHand) {
  std::vector<std::shared_ptr<vbide::VBComponent>> modules;
  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i);
    modules.push_back(Component(1, "M" + n, "Sub S" + n + "()\r\nx = 1\r\nEnd Sub"));
  }
  std::vector<std::string> messages;
  ProgressBarWindow& window = WatchedProgress(messages);
  // The person clicks Cancel while the third component is shown; the click waits in the queue
  // until the run lets pending messages run.
  window.lblMessage1.Change.Connect([&window] {
    if (window.lblMessage1.Caption() == "M3") win::MouseClick(window.btmCancel.hWnd(), 5, 5);
  });

  Run("Current Project   [Demo]");

  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i);
    std::string original = "Sub S" + n + "()\r\nx = 1\r\nEnd Sub";
    std::string formatted = "\r\nSub S" + n + "()\r\n    x = 1\r\nEnd Sub";
    EXPECT_EQ(Code(modules[i - 1]), i <= 3 ? formatted : original) << "M" << n;
  }
  EXPECT_EQ(messages.size(), 3u);
  EXPECT_EQ(mFormatText::ProgressWindow, nullptr);
}

TEST_F(RunFormatTextTest, ComponentScopeMatchesTheNameWithoutCaseAndPutsTheCaret) {
  struct Case {
    const char* code;
    const char* formatted;
    int32_t caretLine;
  };
  const Case cases[] = {
      {"Option Explicit\r\nDim a As Long\r\nSub A()\r\nx = 1\r\nEnd Sub",
       "Option Explicit\r\nDim a As Long\r\n\r\nSub A()\r\n    x = 1\r\nEnd Sub", 2},
      {"Sub A()\r\nx = 1\r\nEnd Sub", "\r\nSub A()\r\n    x = 1\r\nEnd Sub", 1},
  };
  for (const Case& c : cases) {
    auto module = Component(1, "Module1", c.code);
    auto other = Component(1, "Other", "Sub B()\r\ny = 2\r\nEnd Sub");
    auto pane = module->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(3, 4, 3, 4);

    Run("Current Component [module1]");

    EXPECT_EQ(Code(module), c.formatted);
    EXPECT_EQ(Code(other), "Sub B()\r\ny = 2\r\nEnd Sub");
    int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
    pane->GetSelection(startLine, startColumn, endLine, endColumn);
    EXPECT_EQ(startLine, c.caretLine);
    EXPECT_EQ(startColumn, 1);
    EXPECT_EQ(endLine, c.caretLine);
    EXPECT_EQ(endColumn, 1);
    EXPECT_EQ(pane->TopLine(), c.caretLine);
    mProject->VBComponents().Remove(module);
    mProject->VBComponents().Remove(other);
  }
}

TEST_F(RunFormatTextTest, MethodScopeFormatsTheRecordedKindAndPutsBlankLinesAboveTheMarker) {
  auto module = Component(1, "Props",
                          "Option Explicit\r\n"
                          "Private mValue As Long\r\n"
                          "'errMarker: Standard\r\n"
                          "Public Property Get Value() As Long\r\n"
                          "Value = mValue\r\n"
                          "End Property\r\n"
                          "Public Property Let Value(v As Long)\r\n"
                          "mValue = v\r\n"
                          "End Property");
  auto pane = module->CodeModule()->CodePane();
  pane->Show();
  pane->SetSelection(5, 1, 5, 1);
  std::string scope = SplitScopeList(mFormatText::GetProjectForFormated(*mVbe)).front();
  ASSERT_EQ(scope, "Current Method    [Value]");
  ASSERT_EQ(mFormatText::CursorProcKind, 3);

  Run(scope);

  EXPECT_EQ(Code(module),
            "Option Explicit\r\n"
            "Private mValue As Long\r\n"
            "\r\n"
            "\r\n"
            "'errMarker: Standard\r\n"
            "Public Property Get Value() As Long\r\n"
            "    Value = mValue\r\n"
            "End Property\r\n"
            "Public Property Let Value(v As Long)\r\n"
            "mValue = v\r\n"
            "End Property");
  int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
  pane->GetSelection(startLine, startColumn, endLine, endColumn);
  EXPECT_EQ(startLine, 7);  // the line after the declaration
  EXPECT_EQ(startColumn, 1);
  EXPECT_EQ(pane->TopLine(), 7);
  EXPECT_EQ(mFormatText::ProgressWindow, nullptr);
}

// A procedure written whole under #If and again under #Else: the caret in the #Else copy formats
// that copy, of its own kind, and the #If copy stays as it was.
TEST_F(RunFormatTextTest, MethodScopeFormatsTheCopyUnderElseThatHoldsTheCaret) {
  struct Case {
    const char* declaration;  // {T} for the handle's type
    const char* end;
    int32_t kind;
  };
  const Case cases[] = {
      {"Sub Listen(ByVal h As {T})", "End Sub", 0},
      {"Public Property Get Handle() As {T}", "End Property", 3},
  };
  for (const Case& c : cases) {
    auto declared = [&](const std::string& type) {
      std::string text = c.declaration;
      text.replace(text.find("{T}"), 3, type);
      return text;
    };
    const std::string end = c.end;
    const std::string code = "Option Explicit\r\n#If Win64 Then\r\n" + declared("LongPtr") +
                             "\r\nx = 1\r\n" + end + "\r\n#Else\r\n" + declared("Long") +
                             "\r\nx = 2\r\n" + end + "\r\n#End If";
    auto module = Component(1, "Handles", code);
    auto pane = module->CodeModule()->CodePane();
    pane->Show();
    pane->SetSelection(8, 1, 8, 1);
    const std::string scope = SplitScopeList(mFormatText::GetProjectForFormated(*mVbe)).front();
    EXPECT_EQ(mFormatText::CursorProcKind, c.kind) << c.declaration;

    Run(scope);

    const std::string formatted = Code(module);
    EXPECT_NE(formatted.find("#If Win64 Then\r\n" + declared("LongPtr") + "\r\nx = 1\r\n" + end),
              std::string::npos)
        << formatted;
    EXPECT_NE(formatted.find(declared("Long") + "\r\n    x = 2\r\n" + end + "\r\n#End If"),
              std::string::npos)
        << formatted;
    int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
    pane->GetSelection(startLine, startColumn, endLine, endColumn);
    EXPECT_EQ(module->CodeModule()->Lines(startLine, 1), "    x = 2") << c.declaration;
    mProject->VBComponents().Remove(module);
  }
}

TEST_F(RunFormatTextTest, MethodScopeWithoutMarkerAddsItsBlankLineOnEveryRun) {
  auto module = Component(1, "Work", "Option Explicit\r\nSub Work()\r\nx = 1\r\nEnd Sub");
  auto pane = module->CodeModule()->CodePane();
  pane->Show();
  pane->SetSelection(3, 1, 3, 1);
  std::string scope = SplitScopeList(mFormatText::GetProjectForFormated(*mVbe)).front();
  Run(scope);
  EXPECT_EQ(Code(module), "Option Explicit\r\n\r\nSub Work()\r\n    x = 1\r\nEnd Sub");
  // The blank line above the declaration is outside the text that is replaced.
  Run(scope);
  EXPECT_EQ(Code(module), "Option Explicit\r\n\r\n\r\nSub Work()\r\n    x = 1\r\nEnd Sub");
}

// The project run formats the components that come next ahead of their turn; what it writes is
// what formatting one component at a time writes, whatever the person does while the progress
// window lets messages run: edit a component that comes later (or the one in hand, or one done),
// change the settings, empty a component. The reference is a second project with the same
// components, the same edits made at the same points, formatted one component at a time.
TEST_F(RunFormatTextTest, ProjectRunWritesWhatOneComponentAtATimeWrites) {
  std::mt19937 random(testkit::Seed(20261216));
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // Counts around the run's window of components, and one of a kind, so that components come
  // both from a window and from the next one.
  const size_t kCounts[] = {1, 2, 5, 63, 64, 65, 130};
  for (int round = 0; round < 14; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const size_t count = kCounts[round % std::size(kCounts)];
    auto shadow = mVbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
    shadow->SetName("Shadow" + std::to_string(round));
    std::vector<std::string> names;
    std::vector<std::shared_ptr<vbide::VBComponent>> ours, theirs;
    for (size_t i = 0; i < count; ++i) {
      const std::string name = "R" + std::to_string(round) + "C" + std::to_string(i);
      const int32_t type = pick(8) == 0 ? 5 : pick(2) == 0 ? 1 : 2;
      std::string code;
      if (pick(10) != 0)
        code = rc::gen::exec(testing::Module)(rc::Random(random()), 40).value().Code();
      // In the last round the first component alone holds more than a window's worth of code.
      if (round == 13 && i == 0)
        while (code.size() < (size_t{4} << 20) + 1000)
          code += "\r\nSub P" + std::to_string(code.size()) +
                  "()\r\nIf a Then\r\nb = 1\r\nEnd If\r\nEnd Sub";
      names.push_back(name);
      ours.push_back(AddComponent(*mProject, type, name, code));
      theirs.push_back(AddComponent(*shadow, type, name, code));
    }

    // What the person does while a component is shown, made alike in both projects.
    using Edit = std::function<void(std::vector<std::shared_ptr<vbide::VBComponent>>&)>;
    std::vector<std::vector<Edit>> edits(count);
    for (size_t n = pick(6); n > 0; --n) {
      const size_t at = pick(count), target = pick(count);
      const std::string tag = std::to_string(random() % 1000);
      switch (pick(5)) {
        case 0:  // a procedure typed at the end of a component
          edits[at].push_back([target, tag](auto& components) {
            auto module = components[target]->CodeModule();
            module->InsertLines(
                module->CountOfLines() + 1,
                "Sub Typed" + tag + "()\r\nIf a Then\r\nb = " + tag + "\r\nEnd If\r\nEnd Sub");
          });
          break;
        case 1:  // the last line typed over
          edits[at].push_back([target, tag](auto& components) {
            auto module = components[target]->CodeModule();
            const int32_t last = module->CountOfLines();
            if (last > 0) module->ReplaceLine(last, "' typed over " + tag);
          });
          break;
        case 2:  // every line deleted
          edits[at].push_back([target](auto& components) {
            auto module = components[target]->CodeModule();
            if (module->CountOfLines() > 0) module->DeleteLines(1, module->CountOfLines());
          });
          break;
        case 3: {  // the settings changed: the levels' width and style
          const int16_t width = static_cast<int16_t>(2 + pick(6));
          const bool blanks = pick(2) == 0, entire = pick(2) == 0;
          edits[at].push_back([width, blanks, entire](auto&) {
            mFormatText::Options.txtPcs = width;
            mFormatText::Options.OptSpaceCharacters = blanks;
            mFormatText::Options.chkIndentEntire = entire;
          });
          break;
        }
        default:  // the wrapping width
          const int16_t characters = static_cast<int16_t>(30 + pick(90));
          edits[at].push_back(
              [characters](auto&) { mFormatText::Options.txtCharacrers = characters; });
          break;
      }
    }

    const FormatTextOptions settings = mFormatText::Options;
    std::vector<std::string> messages;
    ProgressBarWindow& window = WatchedProgress(messages);
    window.lblMessage1.Change.Connect([&] {
      for (size_t i = 0; i < count; ++i)
        if (window.lblMessage1.Caption() == names[i])
          for (auto& edit : edits[i]) edit(ours);
    });
    Run("Current Project   [Demo]");
    const bool ourMarker = mFormatText::ErrMarkerFound;
    const int32_t ourBlankLines = mFormatText::ErrMarkerBlankLines;

    mFormatText::Options = settings;
    for (size_t i = 0; i < count; ++i) {
      for (auto& edit : edits[i]) edit(theirs);
      mFormatText::RunFormatText(shadow->VBComponents(), Scope{ScopeKind::Component, names[i]});
    }
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(Code(ours[i]), Code(theirs[i])) << names[i];
    EXPECT_EQ(ourMarker, mFormatText::ErrMarkerFound);
    EXPECT_EQ(ourBlankLines, mFormatText::ErrMarkerBlankLines);
    EXPECT_EQ(messages.size(), count);

    mFormatText::Options = settings;
    for (const auto& component : ours) mProject->VBComponents().Remove(component);
    mVbe->VBProjects().Remove(shadow);
  }
}

TEST_F(RunFormatTextTest, LinesThatCannotBeDeletedAreNotDoubled) {
  auto module = Component(1, "Locked", "Sub A()\r\nx = 1\r\nEnd Sub");
  mProject->SetProtection(vbide::vbext_pp_locked);
  // The error is reported once, and the person goes on with the next statement.
  forms::User::Get().ForForm("frmErrorMessage").Press("btnIgnore");

  Run("Current Project   [Demo]");

  EXPECT_EQ(gErrorHandler->ErrorNumber(), 50289);
  EXPECT_EQ(Code(module), "Sub A()\r\nx = 1\r\nEnd Sub");
  EXPECT_EQ(forms::User::Get().PendingScripts("frmErrorMessage"), 0u);
  EXPECT_EQ(mFormatText::ProgressWindow, nullptr);
}

}  // namespace
}  // namespace brevanto
