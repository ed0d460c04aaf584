// A control of a large form renamed in its code: the form's module holds the control's own event
// procedures, procedures of look-alike controls and statements that refer to the control, and
// grows from 1,000 to 16,000 procedures; the form holds one control, or 400 whose event
// procedures those are. Each iteration renames the control there and back, so that every run
// rewrites the same lines; lines are the module's lines per rename.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "naming/control_name.h"
#include "platform/vbide/vbe.h"
#include "testing/scratch_folder.h"

namespace {

std::string Procedure(int index) {
  const std::string n = std::to_string(index);
  std::string p = "Private Sub Command1" + n + "_Click()\r\n";
  p += "    Dim i As Long\r\n";
  p += "    ' count the rows shown\r\n";
  p += "    For i = 1 To mRows.Count\r\n";
  p += "        mTotal = mTotal + mRows(i).Amount\r\n";
  p += "    Next i\r\n";
  if (index % 10 == 0) p += "    Me.Command1.Caption = \"Total \" & mTotal\r\n";
  p += "End Sub\r\n";
  return p;
}

struct Form {
  std::shared_ptr<vbide::VBE> vbe;
  std::shared_ptr<vbide::CodeModule> module;
  int64_t lines = 0;
};

Form MakeForm(int procedures, int controls) {
  // The error service goes at the end of the program, then its folder.
  struct Scratch {
    testkit::ScratchFolder folder{"brevanto-naming-bench"};
    ~Scratch() { brevanto::gErrorHandler.reset(); }
  };
  static bool made = false;
  if (!made) {
    made = true;
    static Scratch scratch;
    const std::string folder = scratch.folder.Path().string();
    brevanto::gErrorHandler = std::make_unique<brevanto::CErrorHandler>();
    brevanto::gErrorHandler->Init(brevanto::CErrorHandler::kActionDialog, folder + "/Error Log.txt",
                                  true, false, 2, folder + "/Tracing Log.txt");
  }
  Form f;
  f.vbe = vbide::VBE::Create();
  auto project = f.vbe->VBProjects().Add(vbide::vbext_pt_StandardExe);
  auto form = project->VBComponents().Add(vbide::vbext_ct_VBForm);
  for (int i = 0; i < controls; ++i) form->Designer()->VBControls().Add("VB.CommandButton");
  std::string code = "Option Explicit\r\nPrivate mRows As Collection\r\nPrivate mTotal As Long\r\n";
  for (const char* event : {"Click", "GotFocus", "LostFocus", "KeyPress", "MouseMove"})
    code +=
        std::string("Private Sub Command1_") + event + "()\r\n    Command1_Helper\r\nEnd Sub\r\n";
  for (int i = 0; i < procedures; ++i) code += Procedure(i);
  f.module = form->CodeModule();
  f.module->InsertLines(1, code);
  f.lines = f.module->CountOfLines();
  return f;
}

void BM_RenameControlInCode(benchmark::State& state) {
  Form f = MakeForm(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int64_t lines = 0;
  bool there = true;
  for (auto _ : state) {
    if (there) {
      brevanto::mControlName::RunUpdateCodeName(f.module.get(), "Command1", "cmdTotal");
    } else {
      brevanto::mControlName::RunUpdateCodeName(f.module.get(), "cmdTotal", "Command1");
    }
    there = !there;
    lines += f.lines;
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenameControlInCode)
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Args({16000, 1})
    ->Args({16000, 400})
    ->Unit(benchmark::kMillisecond);

}  // namespace
