#include "errorschemes/error_handler_runs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <string_view>

#include "core/code/mfunctions_code.h"
#include "core/code/scope_list.h"
#include "core/code/scope_run.h"
#include "core/dialogs/progress_bar_window.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "errorschemes/dekode_keyword.h"
#include "errorschemes/engine_variables.h"
#include "errorschemes/erl_readers.h"
#include "errorschemes/insertion_engine.h"
#include "errorschemes/removal_engine.h"
#include "errorschemes/scheme_check.h"
#include "errorschemes/scheme_records.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"
#include "platform/vbide/vbe.h"

namespace brevanto::mInsertErrorHandlerCode {

std::unique_ptr<ProgressBarWindow> PRB;

namespace {

// The procedures a run left as they were because the engines could not rewrite them safely (an
// unclosed block, a label of their own, declarations or an End line they cannot place, Erl that
// reads their own numbers there or in a procedure they call, Erl that reads their callers' numbers
// and that a handler would clear, one line), one message each in the
// order met; an entry point starts the list empty and shows it at its end. The message names the
// first ones and counts the rest for each reason: a project can hold thousands, so only those it
// names are kept, and the others are counted by the hashes of their messages.
class UnchangedList {
 public:
  static constexpr size_t kNamed = 20;

  void Note(errorschemes::EngineStatus status, const std::string& message) {
    mSeen.push_back({status, std::hash<std::string_view>{}(message)});
    if (std::find(mReasons.begin(), mReasons.end(), status) == mReasons.end())
      mReasons.push_back(status);
    if (mNamed.size() < kNamed &&
        std::none_of(mNamed.begin(), mNamed.end(),
                     [&](const Named& named) { return named.message == message; })) {
      mNamed.push_back({status, message});
    }
  }
  bool Empty() const { return mSeen.empty(); }
  // The named messages, one a line, then for each reason in the order first met the count of
  // the others.
  std::string Report() {
    std::string text;
    for (const auto& named : mNamed) {
      if (!text.empty()) text += "\r\n";
      text += named.message;
    }
    std::sort(mSeen.begin(), mSeen.end());
    mSeen.erase(std::unique(mSeen.begin(), mSeen.end()), mSeen.end());
    for (const errorschemes::EngineStatus reason : mReasons) {
      const auto distinct = static_cast<size_t>(std::count_if(
          mSeen.begin(), mSeen.end(), [&](const auto& seen) { return seen.first == reason; }));
      const auto named = static_cast<size_t>(std::count_if(
          mNamed.begin(), mNamed.end(), [&](const Named& n) { return n.status == reason; }));
      if (distinct > named) {
        text += "\r\n" + errorschemes::MoreUnchangedMessage(reason, distinct - named);
      }
    }
    return text;
  }
  void Clear() {
    mNamed.clear();
    mSeen.clear();
    mReasons.clear();
  }

 private:
  struct Named {
    errorschemes::EngineStatus status;
    std::string message;
  };
  std::vector<Named> mNamed;
  std::vector<std::pair<errorschemes::EngineStatus, size_t>> mSeen;
  std::vector<errorschemes::EngineStatus> mReasons;  // in the order first met
};
UnchangedList UnchangedProcedures;

constexpr const char* kModule = "mInsertErrorHandlerCode";
constexpr const char* kInsertCaption = "Insert Error Handler Code";
constexpr const char* kRemoveCaption = "Remove Error Handler Code";

// The procedures of the run's project that read their callers' line numbers through Erl.
errorschemes::ProjectErlReaders ErlReadersOfRun;

// What keeps each scheme of an insertion run from compiling in a procedure of each situation, by
// its place in the cache; "" where it compiles. Found when the run begins.
std::vector<std::array<std::string, std::size(errorschemes::kSchemeSituations)>> SchemeFaults;

// What keeps the cached scheme of that name from compiling in a procedure of the situation; ""
// when it compiles or is no scheme.
const std::string& SchemeFaultOf(std::string_view scheme, errorschemes::SchemeSituation situation) {
  static const std::string kNone;
  const int32_t index = ReturnIndexErrorHandlerScheme(scheme);
  if (index == kSchemeNotCached || static_cast<size_t>(index) >= SchemeFaults.size()) return kNone;
  return SchemeFaults[static_cast<size_t>(index)][static_cast<size_t>(situation)];
}

// The default scheme of a component's kind that a project run gives the procedures without a
// marker, and the dialog's label of that kind; no scheme for a kind that has none.
struct DefaultScheme {
  const std::string* scheme = nullptr;
  const char* kind = "";
};
DefaultScheme DefaultSchemeOf(int32_t componentType) {
  switch (componentType) {
    case vbide::vbext_ct_StdModule:
    case vbide::vbext_ct_ClassModule:
      return {&SchemeModule, "Module"};
    case vbide::vbext_ct_VBForm:
    case vbide::vbext_ct_VBMDIForm:
    case vbide::vbext_ct_MSForm:
      return {&SchemeForm, "Form"};
    case vbide::vbext_ct_ActiveXDesigner:
    case vbide::vbext_ct_UserControl:
    case vbide::vbext_ct_PropPage:
      return {&SchemeActiveX, "ActiveX"};
    case vbide::vbext_ct_DocObject:
      return {&SchemeDocument, "Document"};
    default:
      return {};
  }
}

// What the engines ask about the calls of a procedure of that module.
const errorschemes::ErlReaders* ErlReadersFor(vbide::CodeModule& module) {
  ErlReadersOfRun.SetCaller(module);
  return &ErlReadersOfRun;
}

void ReportUnchanged() {
  if (UnchangedProcedures.Empty()) return;
  const std::string text = UnchangedProcedures.Report();
  UnchangedProcedures.Clear();
  forms::MsgBox(text, forms::vbOKOnly + forms::vbExclamation, kAppTitle);
}

// Which copy of a procedure a procedure run works on, and how many the module writes: each copy
// of a procedure written whole under #If and #Else is a procedure of its own.
struct Copy {
  int32_t index = 0;
  int32_t count = 1;
};

// The names of the controls of the module whose procedures a component walk goes through, read
// once for the module when its first procedure is named; a run that names a procedure of another
// module reads them for that one.
class WalkControls {
 public:
  explicit WalkControls(vbide::CodeModule& module) : mModule(module), mOuter(sWalk) {
    sWalk = this;
  }
  ~WalkControls() { sWalk = mOuter; }
  WalkControls(const WalkControls&) = delete;
  WalkControls& operator=(const WalkControls&) = delete;

  static bool IsEventOfControls(vbide::CodeModule& module, const std::string& name) {
    if (sWalk == nullptr || &sWalk->mModule != &module) {
      return mFunctions::IsEventOfControls(name, mFunctions::VBAArrayControlName(&module));
    }
    if (!sWalk->mRead) {
      sWalk->mNames = mFunctions::VBAArrayControlName(&module);
      sWalk->mRead = true;
    }
    return mFunctions::IsEventOfControls(name, sWalk->mNames);
  }

 private:
  static inline WalkControls* sWalk = nullptr;
  vbide::CodeModule& mModule;
  WalkControls* mOuter;
  bool mRead = false;
  vb::Variant mNames;
};

// The name a run's message gives a procedure: with its kind as the explorer writes it ("Value
// [Get]", "cmdOK_Click [Ctl]"), and with its place among the copies when the module writes it
// more than once.
std::string ShownName(vbide::CodeModule& module, const std::string& name, Copy copy) {
  int32_t kind = ProcKind;
  if (kind == mFunctions::kProcKindProc && WalkControls::IsEventOfControls(module, name)) {
    kind = mFunctions::kProcKindControl;
  }
  std::string shown = name + std::string(mFunctions::ProcKindLabel(kind));
  if (copy.count > 1) shown += " (copy " + std::to_string(copy.index + 1) + ")";
  return shown;
}

// A procedure that an engine left as it was is named once in the run's message, with its
// reason and what the engine named with it; a removal does not name a procedure on one line, which
// holds nothing to take out. True when the procedure is to stay as it is.
bool NoteUnchanged(vbide::CodeModule& module, const std::string& name, Copy copy,
                   errorschemes::EngineStatus status, std::string_view detail, bool removal) {
  using errorschemes::EngineStatus;
  if (status == EngineStatus::Rewritten || status == EngineStatus::NoLines) return false;
  if (removal && status == EngineStatus::OneLine) return true;
  UnchangedProcedures.Note(
      status,
      errorschemes::UnchangedMessage(status, module.Name(), ShownName(module, name, copy), detail));
  return true;
}

// The declaration line of that copy of the procedure, and the count of its lines from there on.
void ProcedureText(vbide::CodeModule& module, const std::string& name, Copy copy, int32_t& body,
                   int32_t& count) {
  const auto kind = static_cast<vbide::vbext_ProcKind>(ProcKind);
  body = module.ProcBodyLine(name, kind, copy.index);
  const int32_t start = module.ProcStartLine(name, kind, copy.index);
  count = module.ProcCountLines(name, kind, copy.index) - (body - start);
}

// Each copy in turn, as procedures of their own; a name the module does not hold is asked for
// once, so that the failure is reported. `work` tells whether it found its copy.
template <typename Work>
void EachCopy(vbide::CodeModule& module, const std::string& name, Work&& work) {
  const int32_t count =
      std::max(1, module.ProcCopies(name, static_cast<vbide::vbext_ProcKind>(ProcKind)));
  for (int32_t index = 0; index < count; ++index) {
    if (!work(Copy{index, count})) return;
  }
}

// The procedure runs on one copy of a procedure; false when the module does not hold it.
bool InsertCopy(vbide::CodeModule& module, const std::string& name, Copy copy,
                const std::string& scheme, int32_t mode);
bool RemoveCopy(vbide::CodeModule& module, const std::string& name, Copy copy,
                const std::string& scheme, int32_t mode);

void WriteBack(vbide::CodeModule& module, int32_t body, int32_t count, const std::string& oldText,
               const std::string& newText) {
  // A procedure that comes out as it went in is not touched, so that its module stays unchanged.
  if (newText.empty() || newText == oldText) return;
  // The procedure's new text is handed to the module whole, in place of its old lines.
  module.ReplaceLines(body, count, newText);
}

// The name of the control whose event procedure the procedure of that name and of the kind
// `ProcKind` is, "" for any other: "{ControlName}" of its blocks.
std::string ControlOf(vbide::CodeModule& module, const std::string& name) {
  if (ProcKind != mFunctions::kProcKindProc || !WalkControls::IsEventOfControls(module, name)) {
    return {};
  }
  return name.substr(0, name.rfind('_'));
}

// The situation a scheme's text is written into for a procedure of that text.
errorschemes::SchemeSituation SituationOf(vbide::CodeModule& module, const std::string& name,
                                          std::string_view text) {
  return errorschemes::SituationOf(errorschemes::MemberTypeOf(text),
                                   !ControlOf(module, name).empty());
}

// Calls each(name, body, count) for each copy of each procedure of the module that has no marker
// of its own, which takes the scheme the run hands it, with its declaration line and the count of
// its lines from there on (`ProcKind` is its kind), until each returns false.
template <typename Each>
void EachCopyWithoutMarker(vbide::CodeModule& module, Each&& each) {
  bool more = true;
  mFunctions::EachListedProcedure(module, [&](const std::string& name, vbide::vbext_ProcKind kind) {
    ProcKind = kind;
    for (int32_t copy = 0; more && copy < std::max(1, module.ProcCopies(name, kind)); ++copy) {
      int32_t body = 0;
      int32_t count = 0;
      ProcedureText(module, name, Copy{copy, 1}, body, count);
      std::string marker;
      if (mFunctions::GetKEYDeclare(module, body, marker) && !marker.empty()) continue;
      more = each(name, body, count);
    }
    return more;
  });
}

// What keeps the scheme from compiling in the first procedure of the module that takes it by the
// run's choice; "" when it compiles in all of them.
std::string FaultInModule(vbide::CodeModule& module, const std::string& scheme,
                          std::string_view otherwise) {
  const int32_t index = ReturnIndexErrorHandlerScheme(scheme);
  if (index == kSchemeNotCached || static_cast<size_t>(index) >= SchemeFaults.size()) return {};
  const auto& faults = SchemeFaults[static_cast<size_t>(index)];
  if (std::all_of(faults.begin(), faults.end(), [](const std::string& f) { return f.empty(); })) {
    return {};
  }
  const WalkControls controls(module);
  std::string found;
  EachCopyWithoutMarker(module, [&](const std::string& name, int32_t body, int32_t count) {
    const errorschemes::SchemeSituation situation =
        SituationOf(module, name, module.Lines(body, count));
    if (!SchemeFaultOf(scheme, situation).empty()) {
      found = errorschemes::SchemeFault(*FindScheme(scheme), situation, otherwise);
    }
    return found.empty();
  });
  return found;
}

// A project run whose default scheme for the module's kind the module's marker overrides for its
// procedures without a marker of their own says so: the person chose another.
void NoteMarkerKept(vbide::CodeModule& module, const std::string& marker,
                    const std::string& byKind) {
  // A marker that names no scheme leaves each procedure named, and "Skip" is a choice of its own.
  if (byKind.empty() || errorschemes::IsSkip(marker) || FindScheme(marker) == nullptr ||
      vb::EqualsNoCase(marker, byKind)) {
    return;
  }
  bool takes = false;
  EachCopyWithoutMarker(module, [&](const std::string&, int32_t, int32_t) {
    takes = true;
    return false;
  });
  if (!takes) return;
  UnchangedProcedures.Note(errorschemes::EngineStatus::ModuleMarkerKept,
                           module.Name() + " kept the scheme \"" + marker +
                               "\" that its marker line names, in place of the default scheme \"" +
                               byKind + "\": to give it \"" + byKind +
                               "\", insert into Current Component [" + module.Name() +
                               "], or mark it from the Modifiers menu.");
}

}  // namespace

std::string SchemeOfKind(int32_t componentType) {
  const DefaultScheme chosen = DefaultSchemeOf(componentType);
  return chosen.scheme != nullptr ? *chosen.scheme : std::string();
}

namespace {

// The procedure of that name in the active code pane, the copy that holds the caret when the
// module writes it more than once; its kind goes into `ProcKind`.
struct AtCaret {
  std::shared_ptr<vbide::CodePane> pane;
  std::shared_ptr<vbide::CodeModule> module;
  Copy copy;
};
AtCaret CaretProcedure(vbide::VBComponents& components, const std::string& name) {
  AtCaret at;
  auto vbe = components.VBE();
  at.pane = vbe ? vbe->ActiveCodePane() : nullptr;
  if (!at.pane) vb::Raise(vb::err::kObjectVariableNotSet);
  int32_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
  at.pane->GetSelection(startLine, startColumn, endLine, endColumn);
  at.module = at.pane->CodeModule();
  if (!at.module) vb::Raise(vb::err::kObjectVariableNotSet);
  if (!name.empty()) {
    ProcKind = mFunctions::GetProcKind(*at.module, name, startLine, false);
    // The first copy when none holds the caret.
    const auto kind = static_cast<vbide::vbext_ProcKind>(ProcKind);
    at.copy.index = std::max(0, mFunctions::CopyHoldingLine(*at.module, name, kind, startLine));
    at.copy.count = std::max(1, at.module->ProcCopies(name, kind));
  }
  return at;
}

// Method scope: the work on the procedure at the caret; the caret goes below its declaration line.
template <typename Work>
void ProcedureAtCaret(vbide::VBComponents& components, const std::string& name, Work&& work) {
  const AtCaret at = CaretProcedure(components, name);
  if (!work(*at.module, at.copy)) return;
  const int32_t body =
      at.module->ProcBodyLine(name, static_cast<vbide::vbext_ProcKind>(ProcKind), at.copy.index);
  PlaceCaret(*at.pane, body + 1);
}

// Finds what keeps each scheme from compiling in each situation; true when the scheme the run
// uses by the dialog's choice compiles in every procedure that takes it, else the first fault is
// shown and nothing is to change. A method run gives it the procedure at the caret, a component
// run the procedures without a marker of their own, and a project run the default scheme of a kind
// to the procedures without a marker in the modules whose marker does not choose for them.
bool SchemesCompile(vbide::VBComponents& components, const Scope& scope,
                    const std::string& scheme) {
  SchemeFaults.clear();
  for (const ErrorHandlerScheme& record : mRecord_ErrorHandlerScheme) {
    auto& faults = SchemeFaults.emplace_back();
    for (const errorschemes::SchemeSituation situation : errorschemes::kSchemeSituations) {
      faults[static_cast<size_t>(situation)] = errorschemes::SchemeFault(record, situation);
    }
  }
  std::string fault;
  if (scope.kind == ScopeKind::Method) {
    // Without a code window there is no procedure at the caret: the run reports that.
    const auto vbe = components.VBE();
    const auto pane = vbe ? vbe->ActiveCodePane() : nullptr;
    if (!pane || !pane->CodeModule()) return true;
    const AtCaret at = CaretProcedure(components, scope.name);
    const auto kind = static_cast<vbide::vbext_ProcKind>(ProcKind);
    // A name the module does not hold is the run's to report.
    if (!scope.name.empty() && at.module->ProcCopies(scope.name, kind) > 0) {
      int32_t body = 0;
      int32_t count = 0;
      ProcedureText(*at.module, scope.name, at.copy, body, count);
      const errorschemes::SchemeSituation situation =
          SituationOf(*at.module, scope.name, at.module->Lines(body, count));
      if (!SchemeFaultOf(scheme, situation).empty()) {
        fault = errorschemes::SchemeFault(*FindScheme(scheme), situation);
      }
    }
  } else {
    for (const auto& component : components) {
      std::string chosen = scheme;
      std::string otherwise;
      if (scope.kind == ScopeKind::Project) {
        const DefaultScheme byKind = DefaultSchemeOf(component->Type());
        if (byKind.scheme == nullptr) continue;
        chosen = *byKind.scheme;
        otherwise = std::string("choose another default scheme for ") + byKind.kind;
      } else if (!vb::EqualsNoCase(component->Name(), scope.name)) {
        continue;
      }
      const auto module = component->CodeModule();
      if (!module) continue;
      // A module marker chooses for the procedures without their own in a project run.
      if (scope.kind == ScopeKind::Project && !mFunctions::GetKEYDeclareComponent(*module).empty())
        continue;
      fault = FaultInModule(*module, chosen, otherwise);
      if (!fault.empty()) break;
    }
  }
  if (fault.empty()) return true;
  forms::MsgBox(fault, forms::vbOKOnly + forms::vbExclamation, kAppTitle);
  return false;
}

// The work of a run on a component's code module, for the project or the component scope.
using ModuleWork = std::function<void(vbide::VBComponent&, vbide::CodeModule&, ScopeKind)>;
// The work of a method run on the copy of the procedure at the caret; false when the module does
// not hold it.
using CopyWork = std::function<bool(vbide::CodeModule&, Copy)>;

// Insertion and removal run over a scope alike; only the work on a module and on a procedure
// differs. The run is traced as the entry point `procedure`, whose name the error dialog shows.
void RunOverScope(std::string_view procedure, const char* caption, vbide::VBComponents& components,
                  const Scope& scope, const ModuleWork& onModule, const CopyWork& onCopy,
                  const std::function<bool()>& admitted = {}) {
  // The dialog's component name serves the method run; a component or project run names the
  // component it works on.
  const std::string dialogComponent = KeyComponentName;
  TracedProc proc(kModule, procedure);
  ScopeRun run(proc, PRB, caption, ScopeRun::Procedures::Shown);
  ScopeWork work;
  work.project = [&](vbide::VBComponent& component, vbide::CodeModule* module) {
    proc.Do([&] {
      KeyComponentName = component.Name();
      if (module) onModule(component, *module, ScopeKind::Project);
    });
  };
  // The caret goes below the component's declarations, unless the run was cancelled.
  work.component = [&](vbide::VBComponent& component, vbide::CodeModule* module) {
    int32_t declarations = 0;
    proc.Do([&] {
      if (module) declarations = module->CountOfDeclarationLines();
    });
    proc.Do([&] {
      KeyComponentName = component.Name();
      if (module) onModule(component, *module, ScopeKind::Component);
    });
    if (run.Cancelled()) return;
    proc.Do([&] {
      auto vbe = components.VBE();
      auto pane = vbe ? vbe->ActiveCodePane() : nullptr;
      if (pane) PlaceCaret(*pane, std::max(declarations, 1));
    });
  };
  work.method = [&] { ProcedureAtCaret(components, scope.name, onCopy); };
  proc.Run({
      [&] { Init_mRecord_ErrorHandlerScheme(); },
      [&] { return !admitted || admitted() ? Flow::Next : Flow::Exit; },
      [&] { UnchangedProcedures.Clear(); },
      [&] { ErlReadersOfRun.Prepare(components); },
      [&] { run.Open(components); },
      [&] { run.Walk(scope, work); },
      [&] { run.Close(); },
      [&] { ReportUnchanged(); },
  });
  run.Close();
  UnchangedProcedures.Clear();
  ErlReadersOfRun.Clear();
  SchemeFaults.clear();
  KeyComponentName = dialogComponent;
  KeyControlName.clear();
}

}  // namespace

void RunInsertErrorHandlerCode(vbide::VBComponents& components, const Scope& scope,
                               const std::string& scheme) {
  RunOverScope(
      "RunInsertErrorHandlerCode", kInsertCaption, components, scope,
      [&](vbide::VBComponent& component, vbide::CodeModule& module, ScopeKind kind) {
        if (kind == ScopeKind::Project) {
          RunComponentModule(module, SchemeOfKind(component.Type()), kModeProject);
        } else {
          RunComponentModule(module, scheme, kModeComponent);
        }
      },
      [&](vbide::CodeModule& module, Copy copy) {
        return InsertCopy(module, scope.name, copy, scheme, kModeMethod);
      },
      [&] {
        // A method or component run inserts the scheme the person chose, and there is none.
        if (scope.kind != ScopeKind::Project && scheme.empty()) {
          forms::MsgBox(
              "No scheme is chosen: choose one in Current Scheme on the Module page, or add one "
              "with Edit Schtmes. Nothing was inserted.",
              forms::vbOKOnly + forms::vbExclamation, kAppTitle);
          return false;
        }
        return SchemesCompile(components, scope, scheme);
      });
}

void RunRemoveErrorHandlerCode(vbide::VBComponents& components, const Scope& scope) {
  RunOverScope(
      "RunRemoveErrorHandlerCode", kRemoveCaption, components, scope,
      [](vbide::VBComponent&, vbide::CodeModule& module, ScopeKind) {
        RunRemoveComponentModule(module);
      },
      [&](vbide::CodeModule& module, Copy copy) {
        return RemoveCopy(module, scope.name, copy, "", kModeMethod);
      });
}

void RunComponentModule(vbide::CodeModule& module, const std::string& scheme, int32_t mode) {
  vb::Variant procedures;
  // A project run gives a procedure without a marker of its own the module's scheme, else the
  // scheme of its kind. Rewriting procedures leaves the declarations and line 1 as they are,
  // so the module's marker is read once, not once a procedure.
  std::string procedureScheme = scheme;
  int32_t procedureMode = mode;
  const WalkControls controls(module);
  TracedProc proc(kModule, "RunComponentModule");
  proc.Run({
      [&] {
        procedures = mFunctions::AllNameProcedures(&module, "");
        return procedures.IsArray() ? Flow::Next : Flow::Exit;
      },
      [&] {
        if (mode != kModeProject) return;
        std::string moduleMarker = mFunctions::GetKEYDeclareComponent(module);
        NoteMarkerKept(module, moduleMarker, scheme);
        if (!moduleMarker.empty()) procedureScheme = std::move(moduleMarker);
        procedureMode = kModeComponent;
      },
      [&] { CountProcedures(PRB.get(), procedures.GetArray()); },
      [&] {
        // A module left half-way gets no module marker.
        const bool done = EachProcedure(
            proc, PRB.get(), procedures.GetArray(),
            [&](const std::string& name, vbide::vbext_ProcKind kind) {
              ProcKind = kind;
              RunMemberProcedure(module, name, procedureScheme, procedureMode);
            },
            CancelInComponent::Stops);
        return done ? Flow::Next : Flow::Exit;
      },
      [&] {
        // A kind without a scheme leaves no marker that names none.
        if (mode == kModeMethod || scheme.empty()) return;
        const std::string marker = errorschemes::MarkerLine(scheme);
        const bool hasMarker =
            module.CountOfLines() >= 1 &&
            vb::InStr(module.Lines(1, 1), errorschemes::kMarkerPrefix, vb::Compare::Text) != 0;
        if (!hasMarker) {
          module.InsertLines(1, marker);
        } else if (mode == kModeComponent) {
          module.ReplaceLine(1, marker);
        }
      },
  });
}

void RunMemberProcedure(vbide::CodeModule& module, const std::string& name,
                        const std::string& scheme, int32_t mode) {
  EachCopy(module, name, [&](Copy copy) { return InsertCopy(module, name, copy, scheme, mode); });
}

namespace {

bool InsertCopy(vbide::CodeModule& module, const std::string& name, Copy copy,
                const std::string& scheme, int32_t mode) {
  bool found = false;
  int32_t body = 0;
  int32_t count = 0;
  bool hasProcedureMarker = false;
  std::string procedureMarker;
  std::string moduleMarker;
  std::string chosen;
  std::string text;
  errorschemes::InsertedText result;
  TracedProc proc(kModule, "RunMemberProcedure");
  proc.Run({
      [&] {
        ProcedureText(module, name, copy, body, count);
        found = true;
      },
      [&] {
        // A name the module does not hold has nothing to rewrite and no line to mark.
        if (!found) return Flow::Exit;
        hasProcedureMarker = mFunctions::GetKEYDeclare(module, body, procedureMarker);
        if (mode == kModeProject) moduleMarker = mFunctions::GetKEYDeclareComponent(module);
        return Flow::Next;
      },
      [&] {
        KeyMemberName = name;
        KeyControlName = ControlOf(module, name);
      },
      [&] {
        if (mode == kModeProject) {
          chosen = !procedureMarker.empty() ? procedureMarker
                   : !moduleMarker.empty()  ? moduleMarker
                                            : scheme;
        } else if (mode == kModeComponent) {
          chosen = !procedureMarker.empty() ? procedureMarker : scheme;
        } else {
          chosen = scheme;
        }
        // No scheme at all (an empty per-kind choice) leaves the procedure as it is; so does a
        // marker that names a scheme the table does not hold (deleted, or given another name
        // since), and the run names the procedure.
        if (chosen.empty() || errorschemes::IsSkip(chosen)) return Flow::Exit;
        if (FindScheme(chosen) == nullptr) {
          NoteUnchanged(module, name, copy, errorschemes::EngineStatus::UnknownScheme, chosen,
                        false);
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] { text = module.Lines(body, count); },
      [&] {
        // A scheme whose text cannot compile in this procedure, which a marker chose.
        const errorschemes::SchemeSituation situation =
            errorschemes::SituationOf(errorschemes::MemberTypeOf(text), !KeyControlName.empty());
        if (!SchemeFaultOf(chosen, situation).empty()) {
          NoteUnchanged(module, name, copy, errorschemes::EngineStatus::SchemeCannotCompile, chosen,
                        false);
          return Flow::Exit;
        }
        return Flow::Next;
      },
      [&] { result = WorkTextComponentMember(text, chosen, ErlReadersFor(module)); },
      [&] {
        if (NoteUnchanged(module, name, copy, result.status, result.detail, false)) {
          return Flow::Exit;
        }
        if (result.status == errorschemes::EngineStatus::Rewritten) {
          WriteBack(module, body, count, text, result.text);
        }
        return Flow::Next;
      },
      [&] {
        if (mode != kModeMethod) return;
        const std::string marker = errorschemes::MarkerLine(chosen);
        if (hasProcedureMarker) {
          if (module.Lines(body - 1, 1) != marker) module.ReplaceLine(body - 1, marker);
        } else {
          module.InsertLines(body, marker);
        }
      },
  });
  return found;
}

}  // namespace

void RunRemoveComponentModule(vbide::CodeModule& module) {
  std::string moduleScheme;
  vb::Variant procedures;
  const WalkControls controls(module);
  TracedProc proc(kModule, "RunRemoveComponentModule");
  proc.Run({
      // Line 1 of a module without declarations lies in its first procedure: a marker there is
      // that procedure's own, not the module's.
      [&] { moduleScheme = mFunctions::GetKEYDeclareComponent(module); },
      [&] {
        procedures = mFunctions::AllNameProcedures(&module, "");
        return procedures.IsArray() ? Flow::Next : Flow::Exit;
      },
      [&] { CountProcedures(PRB.get(), procedures.GetArray()); },
      // The cancel flag is not looked at inside a module of a removal.
      [&] {
        EachProcedure(
            proc, PRB.get(), procedures.GetArray(),
            [&](const std::string& name, vbide::vbext_ProcKind kind) {
              ProcKind = kind;
              RunRemoveMemberProcedure(module, name, moduleScheme, kModeComponent);
            },
            CancelInComponent::Waits);
      },
  });
}

void RunRemoveMemberProcedure(vbide::CodeModule& module, const std::string& name,
                              const std::string& scheme, int32_t mode) {
  EachCopy(module, name, [&](Copy copy) { return RemoveCopy(module, name, copy, scheme, mode); });
}

namespace {

bool RemoveCopy(vbide::CodeModule& module, const std::string& name, Copy copy,
                const std::string& scheme, int32_t mode) {
  bool found = false;
  int32_t body = 0;
  int32_t count = 0;
  std::string procedureMarker;
  std::string chosen;
  std::string text;
  std::string label;
  errorschemes::RemovedText result;
  TracedProc proc(kModule, "RunRemoveMemberProcedure");
  proc.Run({
      [&] {
        ProcedureText(module, name, copy, body, count);
        found = true;
      },
      [&] {
        if (!found) return Flow::Exit;
        mFunctions::GetKEYDeclare(module, body, procedureMarker);
        return Flow::Next;
      },
      [&] {
        KeyMemberName = name;
        KeyControlName = ControlOf(module, name);
      },
      [&] {
        chosen = procedureMarker;
        if (chosen.empty() && mode != kModeMethod) chosen = scheme;
        return errorschemes::IsSkip(chosen) ? Flow::Exit : Flow::Next;
      },
      [&] {
        text = module.Lines(body, count);
        KeyMemberType = GetMemberType(text);
      },
      [&] {
        const ErrorHandlerScheme* record = FindScheme(chosen);
        if (record != nullptr && record->ChangeError && !record->LabelNameError.empty()) {
          label =
              mFunctions::DekodeKeyWord(record->LabelNameError, KeyProjectName, KeyComponentName,
                                        KeyMemberName, KeyMemberType, KeyControlName);
        }
      },
      [&] { result = RemoveErrorHandlerScheme(text, label, ErlReadersFor(module)); },
      [&] {
        if (NoteUnchanged(module, name, copy, result.status, result.detail, true)) return;
        if (result.status == errorschemes::EngineStatus::Rewritten) {
          WriteBack(module, body, count, text, result.text);
        }
      },
  });
  return found;
}

}  // namespace

}  // namespace brevanto::mInsertErrorHandlerCode
