#pragma once
// A store run: components of the open projects copied into a folder of a library, one record per
// component. Every chosen component is exported into a work folder of the run and read into the
// record it becomes before the library is held, so that another program storing into the same
// library waits only for the writes; then every record is written in one transaction of the
// library, all of them or, when the run is abandoned or cannot be committed, none.
//
// Its procedures are traced under the names that the error reports and logs of the store wizard,
// which runs it, have always given them: frmStoreToMarlith.RunStoreToMarlith, AddNewPointInTree
// (one component exported and read) and StoreTicked (the writes). A failure goes to the error
// service there: abandoned or passed over, a component's read or write stores nothing of it.

#include <cstdint>
#include <string>
#include <vector>

namespace vbide {
class VBE;
}

namespace brevanto {

class CSQLTrees;

// The kinds of component a store takes, in the order of their groups.
struct StoreGroup {
  int32_t type;            // the IDE's component type
  const char* label;       // the group as the wizard lists it
  const char* folderName;  // the folder a grouped run makes for it
  const char* classObj;    // the stored kind, for the picture and the file's extension
};
inline constexpr StoreGroup kStoreGroups[] = {
    {5, "Forms", "Forms", "FRM"},
    {1, "Modules", "Modules", "BAS"},
    {2, "Class Modules", "Class Modules", "CLS"},
    {11, "ActiveX Designers", "ActiveX Designers", "DSR"},
    {9, "User Documents", "User Documents", "DOB"},
    {6, "Forms MDI", "Forms MDI", "FRD"},
    {8, "User Controls", "User Control", "CTL"},
    {7, "Property Pages", "Property Page", "PAG"},
};

// The group of a component type; nullptr for a type no store takes.
const StoreGroup* FindStoreGroup(int32_t type);

// A component chosen for a store, by its place in the IDE's collections.
struct ComponentChoice {
  std::string name;      // the record's name
  int32_t project = 0;   // the project's position in VBProjects, from 1
  int32_t position = 0;  // the component's position in the project's VBComponents, from 1
  int32_t type = 0;      // its component type
};

// What became of one chosen component.
struct ComponentStored {
  enum class Result {
    Stored,      // its record is in the library
    NotRead,     // it could not be exported or read, or is of a type no store takes
    NotWritten,  // it was read, but its record was not written: passed over, or never reached
    Undone,      // it was written, but the run was abandoned and rolled back
  };
  std::string name;
  Result result = Result::NotRead;
  int32_t nodeId = 0;  // the record's node, once stored
};

// Stores the chosen components into the folder `nodeId` of the library `connName` (its tree kept
// in `trees`), in the order given; with `grouped`, into one new folder per group inside it, made
// for the groups that have a chosen component and shared by every project's components. The
// result tells, component by component in the order given, what became of each. A commit that
// fails is rolled back, and its error goes to the error service. The run's work folder is
// removed however the run ends.
std::vector<ComponentStored> StoreComponents(vbide::VBE& vbInstance, CSQLTrees& trees,
                                             const std::string& connName, int32_t nodeId,
                                             bool grouped,
                                             const std::vector<ComponentChoice>& chosen);

}  // namespace brevanto
