#pragma once
// The procedures of a project that read Erl before any On Error of their own, found once a run:
// Erl there answers the line number of the error of the procedure that called them, whose line
// numbers must then stay. A procedure reads it in its own code, or calls one that does, to any
// depth (a call that comes back round ends there). A use of a name is resolved as VB resolves a
// call: a name alone reaches the calling module's own procedure of that name, else a public
// procedure of a standard module; "Me.Name" the calling module's; "Module.Name" that module's, a
// private one only from itself. An assignment to the name reaches its Property Let or Set, any
// other use its Sub, Function or Property Get: each property procedure reads or not on its own. A
// member of an object variable ("gLog.Write") is not followed.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "errorschemes/removal_engine.h"
#include "platform/vb/text.h"

namespace vbide {
class CodeModule;
class VBComponents;
}  // namespace vbide

namespace brevanto::errorschemes {

class ProjectErlReaders final : public ErlReaders {
 public:
  // The project whose code modules are read when an engine first asks: most runs meet no
  // procedure with numbers of its own and no blocks, and need none of it. Insertion and removal
  // change nothing of what is read, so that it may be read at any point of a run.
  void Prepare(vbide::VBComponents& components);
  void Clear();
  // The module whose procedures make the calls from now on.
  void SetCaller(vbide::CodeModule& module) { mCallerModule = &module; }

  bool Any() const override;
  std::string_view Reached(std::string_view qualifier, std::string_view name,
                           NameUse use) const override;

 private:
  struct NoCase {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return vb::HashNoCase(s); }
    bool operator()(std::string_view a, std::string_view b) const { return vb::EqualsNoCase(a, b); }
  };
  using Names = std::unordered_set<std::string, NoCase, NoCase>;
  // The readers of each name, by their places in mReaders.
  using ReadersByName = std::unordered_map<std::string, std::vector<size_t>, NoCase, NoCase>;
  struct Module {
    vbide::CodeModule* code = nullptr;
    std::string name;       // the component's name
    bool standard = false;  // a standard module: a name alone reaches its public procedures
    Names procedures;       // the names of its procedures
  };
  struct Reader {
    size_t module = 0;
    std::string name;   // the procedure's name
    NameUse reachedBy;  // the use of the name that calls it: kRead for all but Let and Set
    std::string shown;  // "Module.Name"
    bool isPrivate = false;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Read() const;
  // The procedures of every module, and those that call a reader before any On Error of their
  // own, until no more are found.
  void ReadChains(std::vector<bool>& listed) const;
  void AddReader(size_t module, const std::string& name, NameUse reachedBy, bool isPrivate) const;
  bool IsReader(size_t module, std::string_view name, NameUse reachedBy) const;
  // The reader that a use of `name` after `qualifier` in module `caller` reaches; kNone when it
  // reaches none.
  size_t Resolve(size_t caller, std::string_view qualifier, std::string_view name,
                 NameUse use) const;

  vbide::VBComponents* mComponents = nullptr;
  vbide::CodeModule* mCallerModule = nullptr;
  mutable bool mRead = false;
  mutable std::vector<Module> mModules;
  mutable std::vector<Reader> mReaders;
  mutable ReadersByName mReadersByName;
  // The module of the procedures under way, by its place among mModules.
  mutable const vbide::CodeModule* mCallerOf = nullptr;
  mutable size_t mCaller = kNone;
};

}  // namespace brevanto::errorschemes
