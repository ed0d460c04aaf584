// Cost of the one reader of VB code lines, in bytes of code per second: every token of every
// physical line; the logical lines with their statements and comments, token by token, and in
// the one pass the formatter reads them in; and the procedure declarations and ends, as the
// IDE's procedure index reads them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/vb/code_reader.h"

namespace {

namespace code = vb::code;

// A module of about `bytes` bytes of procedures as real code has them: declarations, comments,
// strings with colons and quotes, dates, labels, line numbers, one-line Ifs, continued lines.
std::string ModuleText(size_t bytes) {
  std::string text;
  text.reserve(bytes + 4096);
  for (int i = 0; text.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    text += "'errMarker: Standard\r\n";
    text += "Private Function Compute" + n + "(ByVal a As Long, ByVal b As Long, _\r\n";
    text += "      Optional ByVal name As String = \"x: y\") As Long\r\n";
    text += "    On Error GoTo Compute" + n + "_Err\r\n";
    text += "    Dim i As Long, j As Long, total As Long ' counters\r\n";
    text += "10  For i = 1 To a\r\n";
    text += "        For j = 1 To b: total = total + i * j: Next j\r\n";
    text += "        If total > 1000 Then total = 0: Exit For\r\n";
    text += "    Next i\r\n";
    text += "20\tSelect Case total\r\n";
    text += "        Case 0: Debug.Print \"zero \"\"quoted\"\"\"\r\n";
    text += "        Case Else: Rem nothing: really\r\n";
    text += "    End Select\r\n";
    text +=
        "    .Caption = \"Result \" & CStr(total) & \" at \" & Format$(#1/2/2000 10:00:00 AM#, "
        "\"hh:nn:ss\") & [a b]\r\n";
    text += "    Compute" + n + " = total\r\n";
    text += "    Exit Function\r\n";
    text += "Compute" + n + "_Err:\r\n";
    text += "    MsgBox Prompt:=Err.Description, Title:=\"Compute" + n + "\": Resume Next\r\n";
    text += "End Function\r\n\r\n";
  }
  return text;
}

constexpr size_t kSize = size_t{8} << 20;

void BM_ReaderTokens(benchmark::State& state) {
  std::string text = ModuleText(kSize);
  for (auto _ : state) {
    code::PhysicalLines lines(text);
    std::string_view line;
    code::Carry carry;
    size_t tokens = 0;
    while (lines.Next(line)) {
      code::Scanner scanner(line, carry);
      code::Token t;
      while (scanner.Next(t)) ++tokens;
      carry = scanner.CarryOut();
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReaderTokens)->Unit(benchmark::kMillisecond);

void BM_ReaderStatementsOfLogicalLines(benchmark::State& state) {
  std::string text = ModuleText(kSize);
  for (auto _ : state) {
    code::LogicalLines lines(text);
    std::string_view line;
    size_t statements = 0;
    size_t comments = 0;
    while (lines.Next(line)) {
      code::ForEachStatement(line, [&](std::string_view) { ++statements; });
      comments += code::CommentStart(line) != code::npos;
    }
    benchmark::DoNotOptimize(statements);
    benchmark::DoNotOptimize(comments);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReaderStatementsOfLogicalLines)->Unit(benchmark::kMillisecond);

// The logical lines with where their comments and statements are, in the one pass the
// formatter reads them in.
void BM_ReaderLayoutsOfLogicalLines(benchmark::State& state) {
  std::string text = ModuleText(kSize);
  std::vector<size_t> separators;
  for (auto _ : state) {
    code::LogicalLines lines(text);
    std::string_view line;
    code::LineLayout layout;
    size_t statements = 0;
    size_t comments = 0;
    while (lines.Next(line, layout, separators)) {
      statements += separators.size() + 1;
      comments += layout.comment != code::npos;
    }
    benchmark::DoNotOptimize(statements);
    benchmark::DoNotOptimize(comments);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReaderLayoutsOfLogicalLines)->Unit(benchmark::kMillisecond);

void BM_ReaderProcedures(benchmark::State& state) {
  std::string text = ModuleText(kSize);
  for (auto _ : state) {
    code::LogicalLines lines(text);
    std::string_view line;
    size_t found = 0;
    code::ProcDeclaration d;
    while (lines.Next(line)) {
      if (code::ReadProcDeclaration(line, d)) ++found;
      if (code::ReadProcEnd(line) != code::ProcKind::None) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReaderProcedures)->Unit(benchmark::kMillisecond);

}  // namespace
