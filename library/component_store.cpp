#include "library/component_store.h"

#include <memory>
#include <optional>

#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "library/component_transfer.h"
#include "library/stored_kind.h"
#include "library/work_folder.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "storage/connection_mdb.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "storage/globals.h"
#include "storage/library_transaction.h"

namespace brevanto {

namespace {

// The object the run's procedures are traced under (see the header).
constexpr const char* kObject = "frmStoreToMarlith";

using Result = ComponentStored::Result;

// A chosen component read for the run, before anything is written.
struct Prepared {
  size_t index;  // its place among the chosen components and in the result
  int32_t type;
  StoredComponent record;
};

// Exports the component into the run's work folder and reads it for its record.
void AddNewPointInTree(vbide::VBE& vbInstance, const ComponentChoice& choice, size_t index,
                       const WorkFolder& work, std::vector<Prepared>& prepared,
                       std::vector<ComponentStored>& report) {
  const StoreGroup* group = nullptr;
  std::string file, why;
  TracedProc proc(kObject, "AddNewPointInTree");
  // A name longer than the library keeps is told before the component is written out: one as
  // long as the IDE reads from a file would make a file name longer than a file system takes.
  auto refuse = [&] {
    forms::MsgBox("The component " + choice.name + " was not stored. " + why,
                  forms::vbOKOnly + forms::vbExclamation, kAppTitle);
  };
  proc.Run({
      [&] {
        if (mFunctions::NameFitsLibrary(choice.name, why)) return Flow::Next;
        refuse();
        return Flow::Exit;
      },
      [&] {
        group = FindStoreGroup(choice.type);
        if (group == nullptr) vb::Raise(vb::err::kInvalidProcedureCall);
        file =
            work.File(choice.name + "." + std::string(FindStoredKind(group->classObj)->restoreExt));
        // The IDE writes a copy, with the companion beside it; the project keeps its own file.
        vbInstance.VBProjects()
            .Item(choice.project)
            ->VBComponents()
            .Item(choice.position)
            ->Export(file);
      },
      [&] {
        // A type no store takes has nothing to read.
        if (group == nullptr) return Flow::Exit;
        std::optional<StoredComponent> component = mFunctions::ReadComponent(
            mFunctions::GetFile(file), group->classObj, choice.name, work.Path(), why);
        // A component the library cannot keep is an answer to give, not a failure: the person
        // learns why, and the run goes on with the others.
        if (!component) {
          refuse();
        } else {
          prepared.push_back({index, group->type, std::move(*component)});
          report[index].result = Result::NotWritten;
        }
        return Flow::Next;
      },
      [&] { mVBScript::EmptyFolder(work.Path()); },
  });
}

// Writes the records in one transaction of the library: all of them, or, when the run is
// abandoned or cannot be committed, none.
void StoreTicked(CSQLTrees& trees, const std::string& connName, int32_t nodeId, bool grouped,
                 const std::vector<Prepared>& prepared, std::vector<ComponentStored>& report) {
  if (prepared.empty()) return;
  const std::shared_ptr<cConnectionMDB> library = gConnectionMDBs->item(connName);
  CSQLTree& tree = *trees.item(connName);
  // The run is one change of the library: every record with its contents, or nothing.
  LibraryTransaction transaction(library->mConnectMDB(), library->FileName());
  TracedProc proc(kObject, "StoreTicked");
  auto write = [&](const Prepared& component, int32_t parent) {
    ComponentStored& stored = report[component.index];
    stored.nodeId = tree.AddRecord(stored.name, parent, component.record.Columns());
    stored.result = Result::Stored;
  };
  const Outcome outcome = proc.Run([&] {
    if (!grouped) {
      for (const Prepared& component : prepared) proc.Do([&] { write(component, nodeId); });
      return;
    }
    // One folder per group that has a chosen component, shared by every project's components.
    for (const StoreGroup& group : kStoreGroups) {
      std::optional<int32_t> folder;
      for (const Prepared& component : prepared) {
        if (component.type != group.type) continue;
        proc.Do([&] {
          if (!folder) {
            const int32_t made = tree.AddNode(group.folderName, nodeId, 0, 0, 1);
            if (made == 0) {
              const std::string& why = tree.LastAddFailure();
              vb::Raise(vb::err::kInvalidProcedureCall,
                        std::string("The library did not add the folder \"") + group.folderName +
                            "\"" + (why.empty() ? "" : ": " + why));
            }
            folder = made;
          }
          write(component, *folder);
        });
      }
    }
  });
  // What the rollback took back is no longer in the library.
  auto undone = [&] {
    for (ComponentStored& stored : report) {
      if (stored.result != Result::Stored) continue;
      stored.result = Result::Undone;
      stored.nodeId = 0;
    }
  };
  if (outcome == Outcome::Abandoned) {
    transaction.Rollback();
    undone();
    return;
  }
  try {
    transaction.Commit();
  } catch (const vb::Error&) {
    undone();
    throw;
  }
}

}  // namespace

const StoreGroup* FindStoreGroup(int32_t type) {
  for (const StoreGroup& group : kStoreGroups)
    if (group.type == type) return &group;
  return nullptr;
}

std::vector<ComponentStored> StoreComponents(vbide::VBE& vbInstance, CSQLTrees& trees,
                                             const std::string& connName, int32_t nodeId,
                                             bool grouped,
                                             const std::vector<ComponentChoice>& chosen) {
  std::vector<ComponentStored> report;
  for (const ComponentChoice& choice : chosen) report.push_back({choice.name});
  std::vector<Prepared> prepared;
  std::optional<WorkFolder> work;
  TracedProc proc(kObject, "RunStoreToMarlith");
  proc.Run({
      [&] { work.emplace(WorkFolder::Create(WorkFolder::Use::Scratch)); },
      [&] {
        // Without a work folder there is nothing to read into.
        if (!work) return Flow::Exit;
        // The slow part, exporting and reading every component, is done before the library is
        // held for writing, so that another program storing into it waits only for the writes.
        for (size_t i = 0; i < chosen.size(); ++i)
          AddNewPointInTree(vbInstance, chosen[i], i, *work, prepared, report);
        return Flow::Next;
      },
      [&] {
        work->Remove();
        work.reset();
      },
      [&] { StoreTicked(trees, connName, nodeId, grouped, prepared, report); },
  });
  // A run that ended early leaves no work folder behind.
  if (work) work->Remove();
  return report;
}

}  // namespace brevanto
