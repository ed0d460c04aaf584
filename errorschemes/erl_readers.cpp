#include "errorschemes/erl_readers.h"

#include <algorithm>

#include "core/code/mfunctions_code.h"
#include "errorschemes/code_lines.h"
#include "platform/vb/text.h"
#include "platform/vb/variant.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"

namespace brevanto::errorschemes {

namespace {

constexpr vbide::vbext_ProcKind kKinds[] = {vbide::vbext_pk_Proc, vbide::vbext_pk_Let,
                                            vbide::vbext_pk_Set, vbide::vbext_pk_Get};

// Most modules never name Erl: their procedures need no reading.
bool ModuleMayNameErl(const vbide::CodeModule& module) {
  const auto& lines = module.RawLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (MayNameErl(lines[i].text)) return true;
  }
  return false;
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
  mReaders.clear();
  mHoldsOf = nullptr;
  mCaller.clear();
  mCallerHolds.clear();
}

bool ProjectErlReaders::Any() const {
  if (!mRead) Read();
  return !mReaders.empty();
}

void ProjectErlReaders::Read() const {
  mRead = true;
  if (mComponents == nullptr) return;
  for (const auto& component : *mComponents) {
    const auto module = component->CodeModule();
    if (!module || !ModuleMayNameErl(*module)) continue;
    const vb::Variant list = mFunctions::AllNameProcedures(module.get(), "");
    if (!list.IsArray()) continue;
    const vb::Array& rows = list.GetArray();
    const std::string moduleName = component->Name();
    for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
      const std::string name = rows(row, mFunctions::kColName).ToString();
      const int32_t listed = rows(row, mFunctions::kColKind).ToLong();
      const auto kind = static_cast<vbide::vbext_ProcKind>(
          listed == mFunctions::kProcKindControl ? mFunctions::kProcKindProc : listed);
      // Each copy of a procedure written under #If and #Else, as either may be compiled.
      const int32_t copies = module->ProcCopies(name, kind);
      for (int32_t copy = 0; copy < copies; ++copy) {
        const int32_t body = module->ProcBodyLine(name, kind, copy);
        const int32_t start = module->ProcStartLine(name, kind, copy);
        const int32_t count = module->ProcCountLines(name, kind, copy) - (body - start);
        const ErlHelperText helper = ReadErlHelper(module->Lines(body, count));
        if (!helper.readsCallersErl) continue;
        std::string shown = moduleName + "." + name;
        if (std::any_of(mReaders.begin(), mReaders.end(),
                        [&](const Reader& r) { return r.shown == shown; })) {
          continue;
        }
        mReaders.push_back({moduleName, name, std::move(shown), helper.isPrivate,
                            component->Type() == vbide::vbext_ct_StdModule});
      }
    }
  }
}

void ProjectErlReaders::ReadCaller() const {
  mHoldsOf = mCallerModule;
  mCaller = mCallerModule != nullptr ? mCallerModule->Name() : std::string();
  mCallerHolds.assign(mReaders.size(), 0);
  if (mCallerModule == nullptr) return;
  for (size_t i = 0; i < mReaders.size(); ++i) {
    mCallerHolds[i] = std::any_of(std::begin(kKinds), std::end(kKinds), [&](auto kind) {
      return mCallerModule->ProcCopies(mReaders[i].name, kind) > 0;
    });
  }
}

std::string_view ProjectErlReaders::Reached(std::string_view qualifier,
                                            std::string_view name) const {
  if (!Any()) return {};
  if (mHoldsOf != mCallerModule) ReadCaller();
  for (size_t i = 0; i < mReaders.size(); ++i) {
    const Reader& r = mReaders[i];
    if (!vb::EqualsNoCase(r.name, name)) continue;
    const bool inCaller = mCallerModule != nullptr && vb::EqualsNoCase(r.module, mCaller);
    if (qualifier.empty()) {
      // The calling module's own procedure of that name comes first, whether it reads Erl or not.
      if (mCallerHolds[i]) {
        if (inCaller) return r.shown;
      } else if (r.standard && !r.isPrivate) {
        return r.shown;
      }
    } else if (vb::EqualsNoCase(qualifier, "Me")) {
      if (inCaller) return r.shown;
    } else if (vb::EqualsNoCase(qualifier, r.module) && (!r.isPrivate || inCaller)) {
      return r.shown;
    }
  }
  return {};
}

}  // namespace brevanto::errorschemes
