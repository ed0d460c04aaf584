// Costs of the code module on a module of a million lines, as the formatter and the error-handler
// engine use it: reading the file, reading its procedures, asking every line for its procedure,
// reading all lines, and editing in the middle.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/vbide/code_module.h"
#include "platform/vbide/component_file.h"

namespace {

// Procedures of ten lines each, a comment above every one.
std::string ModuleText(int lines) {
  std::string text = "Attribute VB_Name = \"mBig\"\r\nOption Explicit\r\n";
  for (int i = 0; i * 10 < lines; ++i) {
    std::string n = std::to_string(i);
    text += "' procedure " + n + "\r\n";
    text += "Public Function F" + n + "(ByVal a As Long, _\r\n";
    text += "                   ByVal b As Long) As Long\r\n";
    for (int k = 0; k < 5; ++k) text += "    F" + n + " = F" + n + " + a * b ' step\r\n";
    text += "End Function\r\n\r\n";
  }
  return text;
}

std::shared_ptr<vbide::CodeModule> Loaded(const std::string& text) {
  auto module = std::make_shared<vbide::CodeModule>(nullptr);
  module->Load(vbide::ParseComponentSource(text).code);
  return module;
}

void BM_ReadModule(benchmark::State& state) {
  auto text = ModuleText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Loaded(text)->CountOfLines());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadModule)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// An edit followed by asking every line for its procedure: one index rebuild, then lookups.
void BM_ProcOfEveryLineAfterAnEdit(benchmark::State& state) {
  auto module = Loaded(ModuleText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    module->ReplaceLine(2, "' changed");
    vbide::vbext_ProcKind kind;
    int32_t n = module->CountOfLines();
    for (int32_t line = 1; line <= n; ++line)
      benchmark::DoNotOptimize(module->ProcOfLine(line, kind));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProcOfEveryLineAfterAnEdit)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The first question about the procedures after a module is read: the index read whole.
void BM_ReadProcedureIndex(benchmark::State& state) {
  auto module = Loaded(ModuleText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    module->Load(module->CopyLines());
    state.ResumeTiming();
    vbide::vbext_ProcKind kind;
    benchmark::DoNotOptimize(module->ProcOfLine(module->CountOfLines(), kind));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadProcedureIndex)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_AllLines(benchmark::State& state) {
  auto module = Loaded(ModuleText(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(module->Lines(1, module->CountOfLines()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllLines)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The error-handler engine's pattern: an insertion into every procedure, each followed by a
// look-up of the next procedure's extent.
void BM_InsertIntoEveryProcedure(benchmark::State& state) {
  auto text = ModuleText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto module = Loaded(text);
    state.ResumeTiming();
    int32_t procs = static_cast<int32_t>(state.range(0) / 10);
    for (int32_t i = 0; i < procs; ++i) {
      std::string name = std::to_string(i);
      name.insert(name.begin(), 'F');
      int32_t body = module->ProcBodyLine(name, vbide::vbext_pk_Proc);
      module->InsertLines(body + 2, "    On Error GoTo ErrHandler");
    }
  }
}
BENCHMARK(BM_InsertIntoEveryProcedure)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  auto module = Loaded(ModuleText(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(module->Serialize("\r\n"));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Serialize)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
