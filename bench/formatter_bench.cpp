// Cost of the text formatter on large generated modules, in bytes of code per second, for
// the compact and the wrapping style; its peak memory against the size of the code.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <filesystem>

#include "bench/heap_counter.h"
#include "formatter/format_options.h"
#include "formatter/text_formatter.h"
#include "platform/registry/registry.h"
#include "platform/vbide/code_module.h"

namespace {

using brevanto::FormatTextOptions;
using brevanto::FormatTextRecord;
using brevanto::kLevelKeywords;
using brevanto::TextFormatter;

// A module of about `bytes` bytes: procedures with blocks, loops, Select Case, labels and line
// numbers, comments, colons, continued and long statements, as real code has them, unindented.
std::string ModuleText(size_t bytes) {
  std::string text;
  text.reserve(bytes + 4096);
  for (int i = 0; text.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    text += "'errMarker: Standard\r\n";
    text += "Private Function Compute" + n + "(ByVal a As Long, ByVal b As Long, _\r\n";
    text += "      Optional ByVal name As String = \"x: y\") As Long\r\n";
    text += "On Error GoTo ErrHandler\r\n";
    text += "Dim i As Long, j As Long, total As Long ' counters\r\n";
    text += "10 For i = 1 To a\r\n";
    text += "For j = 1 To b: total = total + i * j: Next j\r\n";
    text += "If total > 1000 Then total = 0: Exit For\r\n";
    text += "Next i\r\n";
    text += "20 Select Case total\r\n";
    text += "Case 0: Debug.Print \"zero\"\r\n";
    text += "Case 1 To 10\r\n";
    text += "Debug.Print \"small: \"; total ' note\r\n";
    text += "Case Else\r\n";
    text += "If total Mod 2 = 0 Then\r\n";
    text += "total = total \\ 2\r\n";
    text += "Else\r\n";
    text += "total = 3 * total + 1\r\n";
    text += "End If\r\n";
    text += "End Select\r\n";
    text += "With Me\r\n";
    text +=
        ".Caption = \"Result \" & CStr(total) & \" of \" & name & \" at \" & Format$(Now, "
        "\"hh:nn:ss\") & \" for the values \" & CStr(a) & \" and \" & CStr(b)\r\n";
    text += "End With\r\n";
    text += "Compute" + n + " = total\r\n";
    text += "Exit Function\r\n";
    text += "ErrHandler:\r\n";
    text += "MsgBox Prompt:=Err.Description, Buttons:=vbCritical, Title:=\"Compute" + n +
            "\": Resume Next\r\n";
    text += "End Function\r\n\r\n";
  }
  return text;
}

std::vector<FormatTextRecord> Rules() {
  std::vector<FormatTextRecord> records;
  for (std::string_view k : kLevelKeywords) {
    std::string keyword(k);
    bool declaration =
        keyword.find("FUNCTION") != std::string::npos || keyword.find("SUB") != std::string::npos;
    records.push_back({true, keyword, declaration && !keyword.starts_with("END") ? 1 : 0,
                       keyword.starts_with("END ") && declaration ? 1 : 0});
  }
  return records;
}

void Run(benchmark::State& state, bool wrap) {
  std::string code = ModuleText(static_cast<size_t>(state.range(0)) << 20);
  FormatTextOptions options;
  options.OptCompactWrapped = !wrap;
  options.txtCharacrers = 80;
  TextFormatter formatter(options, Rules(), 4);
  bool found = false;
  int32_t blank = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    int64_t base = gLive.load();
    gPeak.store(base);
    std::string out = formatter.Format(code, {found, blank});
    benchmark::DoNotOptimize(out.data());
    peak = std::max(peak, gPeak.load() - base);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(code.size()));
  state.counters["peak_per_code_byte"] = static_cast<double>(peak) / code.size();
}

void BM_FormatCompact(benchmark::State& state) {
  Run(state, false);
}
void BM_FormatWrapped(benchmark::State& state) {
  Run(state, true);
}
// Each size runs warm: the first pass over fresh memory pays for the system zeroing its pages.
BENCHMARK(BM_FormatCompact)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->MinWarmUpTime(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatWrapped)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->MinWarmUpTime(1)
    ->Unit(benchmark::kMillisecond);

// `count` If blocks, nested inside each other or one after the other: the same statements in a
// text of the same size. How deep the code nests must not change the cost of formatting it.
std::string IfBlocks(int count, bool nested) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "If a" + std::to_string(i) + " > 0 Then\r\n";
    if (!nested) text += "End If\r\n";
  }
  text += "x = 1\r\n";
  if (nested)
    for (int i = 0; i < count; ++i) text += "End If\r\n";
  return text;
}

void BM_FormatIfBlocks(benchmark::State& state) {
  const bool nested = state.range(1) != 0;
  std::string code = IfBlocks(static_cast<int>(state.range(0)), nested);
  FormatTextOptions options;
  TextFormatter formatter(options, Rules(), 4);
  bool found = false;
  int32_t blank = 0;
  for (auto _ : state) {
    std::string out = formatter.Format(code, {found, blank});
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(code.size()));
  state.SetLabel(nested ? "nested" : "flat");
}
BENCHMARK(BM_FormatIfBlocks)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The module procedure on the lines of a code module, as a formatting run calls it: the lines
// read from the module, the editor's tab width read from the registry, the text formatted.
void BM_FormatTextComponentOfCodeModule(benchmark::State& state) {
  // The benchmark's own hive, never the user's configuration.
  reg::UseHiveFile((std::filesystem::temp_directory_path() / "formatter_bench.reg").string());
  std::string code = ModuleText(static_cast<size_t>(state.range(0)) << 20);
  auto module = std::make_shared<vbide::CodeModule>(nullptr);
  module->InsertLines(1, code);
  brevanto::mFormatText::mRecord_FormatText = Rules();
  int32_t lines = module->CountOfLines();
  for (auto _ : state) {
    std::string out = brevanto::mFormatText::FormatTextComponent(*module, 1, lines);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(code.size()));
}
BENCHMARK(BM_FormatTextComponentOfCodeModule)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
