// Costs of the library tree's typical statements on a tree of a few thousand nodes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/adodb/adodb.h"
#include "platform/adodb/sql_script.h"
#include "testing/scratch_folder.h"

namespace {

struct Library {
  explicit Library(int nodes) {
    std::string path = folder.File("Bench.MDB");
    ado::BuildDatabase(path, {BREVANTO_SOURCE_DIR "/Data/Library.sql"});
    conn = std::make_shared<ado::Connection>();
    conn->Properties("Data Source").Value = path;
    conn->SetCursorLocation(ado::adUseClient);
    conn->Open();
    conn->Execute("DELETE FROM Tree");
    auto insert = std::make_shared<ado::Command>();
    insert->SetActiveConnection(conn);
    insert->SetCommandText("INSERT INTO Tree (Name, lft, rgt, Root) VALUES (@n, @l, @r, 0)");
    conn->BeginTrans();
    for (int i = 0; i < nodes; ++i) {
      insert->Execute(std::vector<vb::Variant>{"Node " + std::to_string(i), int32_t{2 * i + 1},
                                               int32_t{2 * i + 2}});
    }
    conn->CommitTrans();
  }
  testkit::ScratchFolder folder{"brevanto-adodb-bench"};
  ado::ConnectionPtr conn;
};

void ShiftSubtree(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  auto shift = std::make_shared<ado::Command>();
  shift->SetActiveConnection(lib.conn);
  shift->SetPrepared(true);
  shift->SetCommandText(
      "UPDATE Tree SET lft = lft + @Con , rgt= rgt + @Con WHERE ( lft Between @Start And @End )");
  int32_t sign = 1;
  for (auto _ : state) {
    int32_t from = sign > 0 ? 1 : 1000001;
    shift->Execute(std::vector<vb::Variant>{int32_t{1000000 * sign}, from, from + 200});
    sign = -sign;
  }
}
BENCHMARK(ShiftSubtree)->Arg(5000);

void ReadWholeTreeWithDepth(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open("SELECT ID, Name, lft, rgt, Root FROM Tree ORDER BY lft", lib.conn, ado::adOpenStatic,
             ado::adLockOptimistic);
    benchmark::DoNotOptimize(rs->RecordCount());
  }
}
BENCHMARK(ReadWholeTreeWithDepth)->Arg(5000);

void SortByName(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto rs = lib.conn->Execute("SELECT Name FROM Tree ORDER BY Name");
    benchmark::DoNotOptimize(rs->RecordCount());
  }
}
BENCHMARK(SortByName)->Arg(5000);

}  // namespace
