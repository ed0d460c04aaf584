// Two IDEs, each a host process of its own, store their projects into one library at the same
// time through Store to Snippets: both runs land whole, and the library is a sound database with
// a whole tree.

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

extern char** environ;

namespace host {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the host with the arguments, its registry and temporary folder its own, its output into
// `log`.
pid_t Start(const std::vector<std::string>& args, const fs::path& registry, const fs::path& temp,
            const fs::path& log) {
  std::vector<std::string> env = {"BREVANTO_REGISTRY=" + registry.string(),
                                  "TMPDIR=" + temp.string()};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("BREVANTO_REGISTRY=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0)
      env.push_back(entry);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(BREVANTO_PROGRAM));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, BREVANTO_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The single number a query answers, as text.
std::string Answer(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string out = "(no answer)";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return out;
}

TEST(TwoHosts, StoringIntoOneLibraryAtOnceLandsBothRuns) {
  testkit::ScratchFolder scratch{"bv-two-hosts"};
  const fs::path& folder = scratch.Path();
  // The library both store into: a copy of the empty template.
  const fs::path library = folder / "Shared.mdb";
  fs::copy_file(
      fs::path(BREVANTO_ADDIN_LIBRARY).parent_path().parent_path() / "Data" / "EmptyLibrary.MDB",
      library);
  constexpr int kModules = 40;
  std::vector<pid_t> running;
  for (const std::string ide : {"A", "B"}) {
    // A project of its own: many modules, so that the two runs overlap.
    const fs::path project = folder / ide;
    fs::create_directories(project / "tmp");
    std::string vbp = "Type=Exe\r\n";
    for (int i = 1; i <= kModules; ++i) {
      const std::string name = "mod" + ide + std::to_string(i);
      std::ofstream(project / (name + ".bas"), std::ios::binary)
          << "Attribute VB_Name = \"" << name << "\"\n"
          << "Option Explicit\n"
          << "Public Function Value() As Long\n    Value = " << i << "\nEnd Function\n";
      vbp += "Module=" + name + "; " + name + ".bas\r\n";
    }
    std::ofstream(project / "Project.vbp", std::ios::binary)
        << vbp << "Name=\"P" << ide << "\"\r\n";
    // Attaching the library, then storing every component into its top level, the row that
    // follows the main library's rows on the wizard's second page.
    std::ofstream(project / "store.scenario", std::ios::binary)
        << "open Project.vbp\n"
        << "connect\n"
        << "file " << library.string() << "\n"
        << "form frmFragmentBuilder\n  choose btmFile Open Database\n  press btmExit\nend\n"
        << "click Brevanto/Snippet Manager\n"
        << "form frmStoreToMarlith\n  press btmSelectAll\n  press btmNext\n"
        << "  select fgTreeNext 17\n  press btmNext\nend\n"
        << "click Brevanto/Store to Snippets\n"
        << "disconnect\n";
    const fs::path registry = project / "registry.reg";
    ASSERT_EQ(Wait(Start({"register"}, registry, project / "tmp", project / "register.log")), 0)
        << Slurp(project / "register.log");
    running.push_back(Start({"run", (project / "store.scenario").string()}, registry,
                            project / "tmp", project / "run.log"));
    ASSERT_GT(running.back(), 0);
  }
  for (size_t i = 0; i < running.size(); ++i) {
    const fs::path project = folder / (i == 0 ? "A" : "B");
    EXPECT_EQ(Wait(running[i]), 0) << Slurp(project / "run.log");
    // The runs' work folders are gone.
    const fs::path temp = project / "tmp" / "TempVB6";
    EXPECT_TRUE(!fs::exists(temp) || fs::is_empty(temp));
  }

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(Answer(db, "PRAGMA integrity_check"), "ok");
  // Every component of both runs, with its header and its code (the library's text columns
  // compare through a collation of the add-in's own, so they are counted here).
  std::map<std::string, int> stored;
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT substr(NameObj, 1, 4), ClassObj, length(TitleObj) > 0 AND "
                               "length(TextObj) > 0 FROM List",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const std::string prefix = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (kind == "BAS" && sqlite3_column_int(stmt, 2) == 1) ++stored[prefix];
  }
  sqlite3_finalize(stmt);
  EXPECT_EQ(stored, (std::map<std::string, int>{{"modA", kModules}, {"modB", kModules}}));
  // The tree is whole: every bound from 1 to twice the rows once, each node inside the top one.
  EXPECT_EQ(Answer(db, "SELECT count(*) * 2 FROM Tree"), Answer(db, "SELECT max(rgt) FROM Tree"));
  EXPECT_EQ(
      Answer(db, "SELECT count(*) FROM (SELECT lft AS b FROM Tree UNION SELECT rgt FROM Tree)"),
      Answer(db, "SELECT count(*) * 2 FROM Tree"));
  EXPECT_EQ(Answer(db, "SELECT count(*) FROM Tree WHERE lft >= rgt OR lft < 1"), "0");
  sqlite3_close(db);
}

}  // namespace
}  // namespace host
