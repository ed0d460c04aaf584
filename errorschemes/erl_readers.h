#pragma once
// The procedures of a project that read Erl without an On Error of their own, found once a run:
// Erl there answers the line number of the error of the procedure that called them, whose line
// numbers must then stay. A use of a name is resolved as VB resolves a call: a name alone reaches
// the calling module's own procedure of that name, else a public procedure of a standard module;
// "Me.Name" the calling module's; "Module.Name" that module's, a private one only from itself.
// A member of an object variable ("gLog.Write") is not followed, nor a call made through another
// procedure.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errorschemes/removal_engine.h"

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
  std::string_view Reached(std::string_view qualifier, std::string_view name) const override;

 private:
  struct Reader {
    std::string module;  // the component's name
    std::string name;    // the procedure's name
    std::string shown;   // "Module.Name"
    bool isPrivate = false;
    bool standard = false;  // of a standard module: a name alone reaches it from every module
  };
  void Read() const;
  void ReadCaller() const;

  vbide::VBComponents* mComponents = nullptr;
  vbide::CodeModule* mCallerModule = nullptr;
  mutable bool mRead = false;
  mutable std::vector<Reader> mReaders;
  // For each reader: the calling module has a procedure of that name, which a name alone reaches.
  mutable const vbide::CodeModule* mHoldsOf = nullptr;
  mutable std::string mCaller;
  mutable std::vector<uint8_t> mCallerHolds;
};

}  // namespace brevanto::errorschemes
