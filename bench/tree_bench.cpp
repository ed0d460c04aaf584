// Costs of the library tree's operations and reads on libraries of a few thousand to ten
// thousand nodes, each operation with its commit. Every timed change is undone outside the
// timing (or undoes itself in pairs), so that each iteration sees the same tree.

#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/adodb/sql_script.h"
#include "storage/csql_tree.h"
#include "testing/scratch_folder.h"

namespace {

using brevanto::CSQLTree;

// A library of `nodes` rows, with the indexes of an empty library (Data/Library.sql): every
// folder holds three folders and seven records, filled level by level, so that ten thousand
// nodes lie about seven levels deep.
struct Library {
  explicit Library(int nodes) {
    std::string path = folder.File("Bench.MDB");
    // An empty library as a new one is made, emptied of its top node: the rows below are all
    // the bench's own.
    ado::BuildDatabase(path, {BREVANTO_SOURCE_DIR "/Data/Library.sql"});
    conn = std::make_shared<ado::Connection>();
    conn->Properties("Data Source").Value = path;
    conn->SetCursorLocation(ado::adUseClient);
    conn->Open();
    conn->Execute("DELETE FROM Tree");

    struct Node {
      bool folder;
      std::vector<int> children;
    };
    std::vector<Node> tree{{true, {}}};
    std::deque<int> open{0};
    while (static_cast<int>(tree.size()) < nodes && !open.empty()) {
      int parent = open.front();
      open.pop_front();
      for (int i = 0; i < 10 && static_cast<int>(tree.size()) < nodes; ++i) {
        bool isFolder = i < 3;
        tree.push_back({isFolder, {}});
        int child = static_cast<int>(tree.size()) - 1;
        tree[static_cast<size_t>(parent)].children.push_back(child);
        if (isFolder) open.push_back(child);
      }
    }
    std::vector<int> lft(tree.size()), rgt(tree.size());
    int counter = 0;
    auto number = [&](auto& self, int n) -> void {
      lft[static_cast<size_t>(n)] = ++counter;
      for (int c : tree[static_cast<size_t>(n)].children) self(self, c);
      rgt[static_cast<size_t>(n)] = ++counter;
    };
    number(number, 0);

    auto insert = std::make_shared<ado::Command>();
    insert->SetActiveConnection(conn);
    insert->SetCommandText(
        "INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (@i, @n, @l, @r, @k)");
    auto record = std::make_shared<ado::Command>();
    record->SetActiveConnection(conn);
    record->SetCommandText(
        "INSERT INTO List (Id, [Text], NameObj, ClassObj) VALUES (@i, @t, @n, 'BAS')");
    conn->BeginTrans();
    for (size_t n = 0; n < tree.size(); ++n) {
      int32_t id = static_cast<int32_t>(n) + 1;
      insert->Execute(std::vector<vb::Variant>{id, "Node " + std::to_string(id), lft[n], rgt[n],
                                               tree[n].folder ? 1 : 0});
      if (!tree[n].folder) {
        record->Execute(std::vector<vb::Variant>{id, "Public Sub Work()\r\nEnd Sub\r\n",
                                                 "mod" + std::to_string(id)});
      }
    }
    conn->CommitTrans();
    size = static_cast<int>(tree.size());
    // Node 2 is the first folder below the top node and 3 the second; the inner record is the
    // first record of the first folder inside node 2, which moves out of it and back.
    firstFolder = 2;
    secondFolder = 3;
    innerRecord = static_cast<int32_t>(tree[tree[1].children[0]].children[3]) + 1;

    this->tree = std::make_shared<CSQLTree>();
    this->tree->Connection(conn);
    this->tree->TableName("Tree");
  }
  testkit::ScratchFolder folder{"brevanto-tree-bench"};
  ado::ConnectionPtr conn;
  std::shared_ptr<CSQLTree> tree;
  int size = 0;
  int32_t firstFolder = 0;
  int32_t secondFolder = 0;
  int32_t innerRecord = 0;
};

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void AddNode(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int32_t id = lib.tree->AddNode("New record", lib.firstFolder, 0, 0, 0);
    state.PauseTiming();
    if (id == 0) state.SkipWithError("nothing was added");
    lib.tree->DeleteNode(id);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(AddNode)->Apply(Sizes);

void DeleteNode(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    int32_t id = lib.tree->AddNode("Doomed", lib.firstFolder, 0, 0, 1);
    state.ResumeTiming();
    lib.tree->DeleteNode(id);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(DeleteNode)->Apply(Sizes);

void UpdateNodeName(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        lib.tree->UpdateNodeName(lib.secondFolder, "Name " + std::to_string(++i)));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(UpdateNodeName)->Apply(Sizes);

// One iteration is two moves: up and back down (a folder with a tenth of the tree inside it).
void MoveUpAndDown(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    lib.tree->MoveUpNode(lib.secondFolder, 1);
    lib.tree->MoveDownNode(lib.secondFolder, 1);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(MoveUpAndDown)->Apply(Sizes);

// One iteration is two moves: a record out of its folder and back in.
void MoveLeftAndRight(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    lib.tree->MoveLeftNode(lib.innerRecord, 0);
    lib.tree->MoveRightNode(lib.innerRecord, 0);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(MoveLeftAndRight)->Apply(Sizes);

void GetNodes(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(lib.tree->GetNodes());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(GetNodes)->Apply(Sizes);

void GetNodesAndList(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(lib.tree->GetNodesAndList());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(GetNodesAndList)->Apply(Sizes);

void GetNodesForParentOfTheTop(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(lib.tree->GetNodesForParent(1));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(GetNodesForParentOfTheTop)->Apply(Sizes);

}  // namespace
