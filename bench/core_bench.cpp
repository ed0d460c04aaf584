// Costs of the code-text helpers as the formatter and the error-handler engine call them on a
// module of many procedures: the procedure list, the marker line above every procedure, and the
// continued declaration of every procedure. The error service runs as the add-in starts it (call
// stack kept, no tracing), since every one of these helpers registers itself on it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/code/mfunctions_code.h"
#include "core/errors/error_handler.h"
#include "core/errors/globals.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component_file.h"

namespace {

// Procedures of ten lines each with a marker line above every one and a continued declaration.
std::string ModuleText(int lines) {
  std::string text = "Attribute VB_Name = \"mBig\"\r\nOption Explicit\r\n";
  for (int i = 0; i * 10 < lines; ++i) {
    const std::string n = std::to_string(i);
    text += "'errMarker: Standard\r\n";
    text += "Public Function F" + n + "(ByVal a As Long, _\r\n";
    text += "                   ByVal b As Long) As Long\r\n";
    for (int k = 0; k < 5; ++k) text += "    F" + n + " = F" + n + " + a * b ' step\r\n";
    text += "End Function\r\n\r\n";
  }
  return text;
}

class Fixture {
 public:
  explicit Fixture(int lines) {
    brevanto::gErrorHandler = std::make_unique<brevanto::CErrorHandler>();
    brevanto::gErrorHandler->Init(brevanto::CErrorHandler::kActionDialog, "Error Log.txt", true,
                                  false, 2, "Tracing Log.txt");
    mModule = std::make_shared<vbide::CodeModule>(nullptr);
    mModule->Load(vbide::ParseComponentSource(ModuleText(lines)).code);
    // The procedure index is built once, when the module is first asked; not measured here.
    benchmark::DoNotOptimize(mModule->CountOfDeclarationLines());
  }
  ~Fixture() { brevanto::gErrorHandler.reset(); }
  vbide::CodeModule& Module() { return *mModule; }

 private:
  std::shared_ptr<vbide::CodeModule> mModule;
};

void BM_AllNameProcedures(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(brevanto::mFunctions::AllNameProcedures(&fixture.Module(), ""));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) / 10);
}
BENCHMARK(BM_AllNameProcedures)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The marker above each procedure's declaration line and the declaration joined from its
// continuation lines, as the insertion engine reads every procedure.
void BM_MarkerAndDeclaration(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  vbide::CodeModule& module = fixture.Module();
  const int32_t procedures = static_cast<int32_t>(state.range(0) / 10);
  std::string scheme;
  for (auto _ : state) {
    for (int32_t i = 0; i < procedures; ++i) {
      const int32_t body = module.CountOfDeclarationLines() + 2 + i * 10;
      benchmark::DoNotOptimize(brevanto::mFunctions::GetKEYDeclare(module, body, scheme));
      const std::string declaration = module.Lines(body, 2);
      benchmark::DoNotOptimize(brevanto::mFunctions::DopLine(declaration));
      benchmark::DoNotOptimize(brevanto::mFunctions::DeleteUnderline(declaration));
    }
  }
  state.SetItemsProcessed(state.iterations() * procedures);
}
BENCHMARK(BM_MarkerAndDeclaration)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
