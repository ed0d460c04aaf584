#include "errorschemes/erl_readers.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/code/mfunctions_code.h"
#include "errorschemes/code_lines.h"
#include "platform/vb/variant.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"

namespace brevanto::errorschemes {

namespace {

// Most modules never name Erl: their procedures need no reading for it.
bool ModuleMayNameErl(const vbide::CodeModule& module) {
  const auto& lines = module.RawLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (MayNameErl(lines[i].text)) return true;
  }
  return false;
}

// The use of a procedure's name that calls it.
NameUse ReachedBy(vbide::vbext_ProcKind kind) {
  switch (kind) {
    case vbide::vbext_pk_Let:
      return NameUse::kLet;
    case vbide::vbext_pk_Set:
      return NameUse::kSet;
    default:
      return NameUse::kRead;
  }
}

// Calls each(name, use, text) for the text of every copy of every procedure of a module, from its
// declaration line to its End line, with the use of its name that calls it: each copy of a
// procedure written under #If and #Else, as either may be compiled.
template <typename Each>
void EachProcedureText(vbide::CodeModule& module, Each&& each) {
  mFunctions::EachListedProcedure(module, [&](const std::string& name, vbide::vbext_ProcKind kind) {
    const int32_t copies = module.ProcCopies(name, kind);
    for (int32_t copy = 0; copy < copies; ++copy) {
      const int32_t body = module.ProcBodyLine(name, kind, copy);
      const int32_t start = module.ProcStartLine(name, kind, copy);
      const int32_t count = module.ProcCountLines(name, kind, copy) - (body - start);
      each(name, ReachedBy(kind), module.Lines(body, count));
    }
    return true;
  });
}

}  // namespace

void ProjectErlReaders::Prepare(vbide::VBComponents& components) {
  Clear();
  mComponents = &components;
}

void ProjectErlReaders::Clear() {
  mComponents = nullptr;
  mCallerModule = nullptr;
  mRead = false;
  mModules.clear();
  mReaders.clear();
  mReadersByName.clear();
  mCallerOf = nullptr;
  mCaller = kNone;
}

bool ProjectErlReaders::Any() const {
  if (!mRead) Read();
  return !mReaders.empty();
}

bool ProjectErlReaders::IsReader(size_t module, std::string_view name, NameUse reachedBy) const {
  const auto it = mReadersByName.find(name);
  if (it == mReadersByName.end()) return false;
  for (size_t i : it->second) {
    if (mReaders[i].module == module && mReaders[i].reachedBy == reachedBy) return true;
  }
  return false;
}

void ProjectErlReaders::AddReader(size_t module, const std::string& name, NameUse reachedBy,
                                  bool isPrivate) const {
  if (IsReader(module, name, reachedBy)) return;
  mReadersByName[name].push_back(mReaders.size());
  mReaders.push_back({module, name, reachedBy, mModules[module].name + "." + name, isPrivate});
}

void ProjectErlReaders::Read() const {
  mRead = true;
  if (mComponents == nullptr) return;
  // Every module with code, in the project's order; the procedures of those that name Erl first.
  std::vector<bool> listed;
  for (const auto& component : *mComponents) {
    const auto module = component->CodeModule();
    if (!module) continue;
    Module& m = mModules.emplace_back();
    m.code = module.get();
    m.name = component->Name();
    m.standard = component->Type() == vbide::vbext_ct_StdModule;
    listed.push_back(false);
    if (!ModuleMayNameErl(*module)) continue;
    const size_t index = mModules.size() - 1;
    EachProcedureText(*module,
                      [&](const std::string& name, NameUse reachedBy, const std::string& text) {
                        m.procedures.insert(name);
                        const ErlHelperText helper = ReadErlHelper(text);
                        if (helper.readsCallersErl)
                          AddReader(index, name, reachedBy, helper.isPrivate);
                      });
    listed.back() = true;
  }
  // Without a procedure that reads Erl itself, none reads it through another.
  if (!mReaders.empty()) ReadChains(listed);
}

void ProjectErlReaders::ReadChains(std::vector<bool>& listed) const {
  // A procedure that calls another of the project before any On Error of its own, with the names
  // it uses so that name procedures of the project.
  struct Caller {
    size_t module;
    std::string name;
    NameUse reachedBy;
    bool isPrivate;
    std::vector<std::tuple<std::string, std::string, NameUse>> uses;  // qualifier, name, use
  };
  Names everyName;
  for (size_t i = 0; i < mModules.size(); ++i) {
    if (!listed[i]) {
      const vb::Variant list = mFunctions::AllNameProcedures(mModules[i].code, "");
      if (list.IsArray()) {
        const vb::Array& rows = list.GetArray();
        for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row)
          mModules[i].procedures.insert(rows(row, mFunctions::kColName).ToString());
      }
    }
    everyName.insert(mModules[i].procedures.begin(), mModules[i].procedures.end());
  }
  std::vector<Caller> callers;
  for (size_t i = 0; i < mModules.size(); ++i) {
    EachProcedureText(*mModules[i].code, [&](const std::string& name, NameUse reachedBy,
                                             const std::string& text) {
      if (IsReader(i, name, reachedBy)) return;
      Caller caller{i, name, reachedBy, false, {}};
      ForEachCallBeforeOnError(
          text,
          [&](std::string_view qualifier, std::string_view used, NameUse use) {
            if (everyName.find(used) != everyName.end()) {
              caller.uses.emplace_back(std::string(qualifier), std::string(used), use);
            }
            return false;
          },
          &caller.isPrivate);
      if (caller.uses.empty()) return;
      std::sort(caller.uses.begin(), caller.uses.end());
      caller.uses.erase(std::unique(caller.uses.begin(), caller.uses.end()), caller.uses.end());
      callers.push_back(std::move(caller));
    });
  }
  // Each round finds those that call a reader found before it; a call that comes back round
  // finds nothing new, and the rounds end.
  for (bool found = true; found;) {
    found = false;
    for (const Caller& caller : callers) {
      if (IsReader(caller.module, caller.name, caller.reachedBy)) continue;
      for (const auto& [qualifier, used, use] : caller.uses) {
        if (Resolve(caller.module, qualifier, used, use) == kNone) continue;
        AddReader(caller.module, caller.name, caller.reachedBy, caller.isPrivate);
        found = true;
        break;
      }
    }
  }
}

size_t ProjectErlReaders::Resolve(size_t caller, std::string_view qualifier, std::string_view name,
                                  NameUse use) const {
  const auto it = mReadersByName.find(name);
  if (it == mReadersByName.end()) return kNone;
  const bool holds = caller != kNone &&
                     mModules[caller].procedures.find(name) != mModules[caller].procedures.end();
  for (size_t i : it->second) {
    const Reader& r = mReaders[i];
    if (r.reachedBy != use) continue;
    const bool inCaller = r.module == caller;
    if (qualifier.empty()) {
      // The calling module's own procedure of that name comes first, whether it reads Erl or not.
      if (holds) {
        if (inCaller) return i;
      } else if (mModules[r.module].standard && !r.isPrivate) {
        return i;
      }
    } else if (vb::EqualsNoCase(qualifier, "Me")) {
      if (inCaller) return i;
    } else if (vb::EqualsNoCase(qualifier, mModules[r.module].name) && (!r.isPrivate || inCaller)) {
      return i;
    }
  }
  return kNone;
}

std::string_view ProjectErlReaders::Reached(std::string_view qualifier, std::string_view name,
                                            NameUse use) const {
  if (!Any()) return {};
  if (mCallerOf != mCallerModule) {
    mCallerOf = mCallerModule;
    mCaller = kNone;
    for (size_t i = 0; i < mModules.size(); ++i) {
      if (mModules[i].code == mCallerModule) mCaller = i;
    }
  }
  const size_t reader = Resolve(mCaller, qualifier, name, use);
  return reader == kNone ? std::string_view() : std::string_view(mReaders[reader].shown);
}

}  // namespace brevanto::errorschemes
