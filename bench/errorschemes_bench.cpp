// The error-handler text engines alone, over the procedures of a generated project of 200
// modules with 50 procedures each: insertion into fresh code, a second insertion over the
// first, and removal. Bytes are the procedure texts given to the engine.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/insertion_engine.h"
#include "errorschemes/removal_engine.h"
#include "errorschemes/scheme_records.h"

namespace {

namespace m = brevanto::mInsertErrorHandlerCode;
using brevanto::errorschemes::EngineStatus;

// One procedure of a typical module: declarations, assignments, calls, an If block, a loop, a
// Select Case, comments and an error trap of its own.
std::string Procedure(int module, int index) {
  const std::string n = std::to_string(module) + "_" + std::to_string(index);
  std::string p;
  // Index % 3 picks the kind, cycling Function, Sub, Property Get; the Function header is split
  // over two lines with " _", and the footer switch below must pick the same case so that each
  // header meets its own End line.
  switch (index % 3) {
    case 0:
      p += "Public Function Calc" + n + "(ByVal a As Long, _\r\n    ByVal b As Long) As Long\r\n";
      break;
    case 1:
      p += "Private Sub Handle" + n + "()\r\n";
      break;
    default:
      p += "Public Property Get Value" + n + "() As String\r\n";
      break;
  }
  p += "    Dim i As Long\r\n";
  p += "    Dim total As Long\r\n";
  p += "    On Error GoTo 0\r\n";
  p += "\r\n";
  p += "    ' add up the rows of the grid\r\n";
  p += "    total = 0\r\n";
  p += "    For i = 1 To mRows.Count\r\n";
  p += "        If mRows(i).Visible Then\r\n";
  p += "            total = total + mRows(i).Amount\r\n";
  p += "        Else\r\n";
  p += "            Call LogHidden(i, \"row \" & CStr(i))\r\n";
  p += "        End If\r\n";
  p += "    Next i\r\n";
  p += "    Select Case total\r\n";
  p += "    Case 0\r\n";
  p += "        mStatus = \"empty\"\r\n";
  p += "    Case Is > 1000\r\n";
  p += "        mStatus = \"large: \" & Format$(total, \"#,##0\")\r\n";
  p += "    Case Else\r\n";
  p += "        mStatus = \"normal\"\r\n";
  p += "    End Select\r\n";
  p += "    Do While total > 10\r\n";
  p += "        total = total \\ 2\r\n";
  p += "    Loop\r\n";
  switch (index % 3) {
    case 0:
      // The End line gets no trailing "\r\n", so each procedure text ends on its last line.
      p += "    Calc" + n + " = total\r\nEnd Function";
      break;
    case 1:
      p += "    RaiseEvent Changed(total)\r\nEnd Sub";
      break;
    default:
      p += "    Value" + n + " = CStr(total)\r\nEnd Property";
      break;
  }
  return p;
}

// The procedure texts and the sum of their sizes, which Run multiplies by the iterations to report
// bytes processed.
struct Corpus {
  std::vector<std::string> procedures;
  size_t bytes = 0;
};

const Corpus& Fresh() {
  // Built on the first call and then shared: 200 modules times 50 procedures gives 10,000 texts,
  // with names such as "Calc3_6".
  static const Corpus corpus = [] {
    Corpus c;
    for (int module = 0; module < 200; ++module) {
      for (int index = 0; index < 50; ++index) {
        c.procedures.push_back(Procedure(module, index));
        c.bytes += c.procedures.back().size();
      }
    }
    return c;
  }();
  return corpus;
}

// A scheme as the editor stores it: RTF templates with placeholders, numbering from 10 in steps
// of 10, and the rewrite of "On Error GoTo 0" into the label its footer defines.
void LoadScheme() {
  // One row with columns 0 to 7, handed to LoadSchemeCache as a Variant; the name "Standard" in
  // column 0 is the scheme that WorkTextComponentMember is asked for.
  vb::Array table(0, 0, 0, 7);
  table(0, 0) = "Standard";
  // In RTF, \{ and \} stand for literal braces, so the placeholder braces are not read as RTF
  // groups.
  table(0, 1) =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red0\\green128\\blue0;}\\f0"
      "\\cf1 ' \\{ProjectName\\}.\\{ComponentName\\}.\\{MemberName\\} (\\{MemberType\\})\\par"
      " ' by \\{UserName\\}, \\{Date\\} \\{Time\\}\\par}";
  table(0, 2) =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0 Exit \\{MemberType\\}\\par"
      "\\{MemberName\\}_Err:\\par MsgBox Err.Description & \" in \\{MemberName\\} at \" & Erl\\par"
      "Resume Next\\par}";
  table(0, 3) = true;
  table(0, 4) = int32_t{10};
  table(0, 5) = int32_t{10};
  table(0, 6) = true;
  // With KeyMemberName set to "Member", this label agrees with the "Member_Err" that Run passes to
  // RemoveErrorHandlerScheme.
  table(0, 7) = "{MemberName}_Err";
  m::LoadSchemeCache(vb::Variant(std::move(table)));
  m::KeyProjectName = "Project1";
  m::KeyComponentName = "Module1";
}

// LoadScheme is called here too because Inserted() is evaluated as Run's argument, before Run's
// own LoadScheme has run.
const Corpus& Inserted() {
  static const Corpus corpus = [] {
    LoadScheme();
    Corpus c;
    for (const std::string& p : Fresh().procedures) {
      m::KeyMemberName = "Member";
      c.procedures.push_back(m::WorkTextComponentMember(p, "Standard").text);
      c.bytes += c.procedures.back().size();
    }
    return c;
  }();
  return corpus;
}

// Runs insertion when `insert` is true and removal otherwise, over every procedure of the corpus
// in each iteration.
void Run(benchmark::State& state, const Corpus& corpus, bool insert) {
  // The engines report to the error service as in the add-in: every call pushes and pops its name.
  if (!brevanto::gErrorHandler) {
    brevanto::gErrorHandler = std::make_unique<brevanto::CErrorHandler>();
    const std::string logs = std::filesystem::temp_directory_path().string();
    brevanto::gErrorHandler->Init(brevanto::CErrorHandler::kActionDialog, logs + "/Error Log.txt",
                                  true, false, 2, logs + "/Tracing Log.txt");
  }
  LoadScheme();
  m::KeyMemberName = "Member";
  // Lines are counted once, outside the timed loop: each "\r\n" pair plus one for the last line,
  // so "a\r\nb" counts 2.
  size_t lines = 0;
  for (const std::string& p : corpus.procedures) {
    for (size_t i = 0; i + 1 < p.size(); ++i) lines += p[i] == '\r' && p[i + 1] == '\n';
    ++lines;
  }
  for (auto _ : state) {
    for (const std::string& p : corpus.procedures) {
      if (insert) {
        auto r = m::WorkTextComponentMember(p, "Standard");
        benchmark::DoNotOptimize(r.text.data());
        if (r.status != EngineStatus::Rewritten) state.SkipWithError("not rewritten");
      } else {
        auto r = m::RemoveErrorHandlerScheme(p, "Member_Err");
        benchmark::DoNotOptimize(r.text.data());
        if (r.status != EngineStatus::Rewritten) state.SkipWithError("not removed");
      }
    }
  }
  // Both figures scale the per-pass totals by the iterations; kIsRate divides the line count by
  // the elapsed time, which gives lines per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.bytes));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations() * lines),
                                                 benchmark::Counter::kIsRate);
}

void BM_InsertIntoFreshCode(benchmark::State& state) {
  Run(state, Fresh(), true);
}
void BM_InsertOverInsertedCode(benchmark::State& state) {
  Run(state, Inserted(), true);
}
void BM_RemoveFromInsertedCode(benchmark::State& state) {
  Run(state, Inserted(), false);
}
void BM_RemoveFromFreshCode(benchmark::State& state) {
  Run(state, Fresh(), false);
}

BENCHMARK(BM_InsertIntoFreshCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertOverInsertedCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveFromInsertedCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveFromFreshCode)->Unit(benchmark::kMillisecond);

}  // namespace
