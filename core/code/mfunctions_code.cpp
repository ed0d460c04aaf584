#include "core/code/mfunctions_code.h"

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_set>
#include <vector>

#include "core/errors/traced.h"
#include "core/os/settings_options.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project.h"

namespace brevanto::mFunctions {

namespace {

constexpr const char* kModule = "mFunctions";

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The part of a procedure's name from its last underscore on ("_Click"), empty without one.
std::string_view EventPart(std::string_view procName) {
  const size_t underscore = procName.rfind('_');
  return underscore == std::string_view::npos ? std::string_view() : procName.substr(underscore);
}

// A procedure is a control's event procedure when its name is the control's name followed by
// the part of its own name from the last underscore.
bool IsEventOf(std::string_view procName, std::string_view controlName) {
  const std::string_view event = EventPart(procName);
  if (event.empty()) return false;
  std::string candidate;
  candidate.reserve(controlName.size() + event.size());
  candidate.append(controlName).append(event);
  return vb::EqualsNoCase(procName, candidate);
}

// The names of a designer's controls, folded, so that each procedure is looked up once however
// many controls the form holds.
class ControlNameSet {
 public:
  explicit ControlNameSet(const vb::Variant& controls) {
    if (!controls.IsArray()) return;
    const vb::Array& names = controls.GetArray();
    for (int32_t i = names.LBound(); i <= names.UBound(); ++i)
      mFolded.insert(vb::FoldCase(names(i).ToString()));
  }
  // The procedure's name up to its last "_" is one of the names.
  bool HasEventOf(std::string_view procName) const {
    const size_t underscore = procName.rfind('_');
    if (underscore == std::string_view::npos || mFolded.empty()) return false;
    return mFolded.count(vb::FoldCase(procName.substr(0, underscore))) != 0;
  }

 private:
  std::unordered_set<std::string> mFolded;
};

bool IsEventOfAny(std::string_view procName, const vb::Variant& controls) {
  return ControlNameSet(controls).HasEventOf(procName);
}

// The text of one line of the module, read in place. Past the end the module's own error.
// The line after the last one reads as an empty line, as the module's own Lines gives it.
std::string_view LineText(const vbide::CodeModule& module, int32_t line) {
  static constexpr std::string_view kAfterLast;
  if (line >= 1 && line <= module.CountOfLines())
    return module.RawLines()[static_cast<size_t>(line - 1)].text;
  if (line == module.CountOfLines() + 1) return kAfterLast;
  (void)module.Lines(line, 1);
  vb::Raise(vb::err::kSubscriptOutOfRange);
}

bool Contains(int32_t start, int32_t count, int32_t line) {
  return line >= start && line <= start + count - 1;
}

bool EqualsOne(const vb::Variant& value) {
  bool result = false;
  ResumeNext([&] { result = value.ToDouble() == 1.0; });
  return result;
}

}  // namespace

std::string ProcOfCaretLine(const vbide::CodeModule& module, int32_t line,
                            vbide::vbext_ProcKind& kind) {
  if (line > std::max(module.CountOfLines(), 1)) return std::string();
  return module.ProcOfLine(line, kind);
}

int32_t CopyHoldingLine(vbide::CodeModule& module, std::string_view procName,
                        vbide::vbext_ProcKind kind, int32_t line) {
  const int32_t copies = module.ProcCopies(procName, kind);
  for (int32_t copy = 0; copy < copies; ++copy) {
    if (Contains(module.ProcStartLine(procName, kind, copy),
                 module.ProcCountLines(procName, kind, copy), line)) {
      return copy;
    }
  }
  return -1;
}

int32_t GetProcKind(vbide::CodeModule& module, std::string_view procName, int32_t line,
                    bool checkControls) {
  constexpr std::array<vbide::vbext_ProcKind, 4> kOrder = {
      vbide::vbext_pk_Proc, vbide::vbext_pk_Set, vbide::vbext_pk_Get, vbide::vbext_pk_Let};
  int32_t result = kProcKindProc;
  for (const vbide::vbext_ProcKind kind : kOrder) {
    try {
      if (CopyHoldingLine(module, procName, kind, line) < 0) continue;
      if (kind != vbide::vbext_pk_Proc) return kind;
      if (!checkControls || EventPart(procName).empty()) return kProcKindProc;
      const vb::Variant controls = VBAArrayControlName(&module);
      return IsEventOfAny(procName, controls) ? kProcKindControl : kProcKindProc;
    } catch (const vb::Error& e) {
      if (e.Number() == vb::err::kSubOrFunctionNotDefined) continue;
      return result;
    }
  }
  return result;
}

void GetProcLines(vbide::CodeModule& module, std::string_view procName, int32_t line, int32_t& kind,
                  int32_t& bodyLine, int32_t& countLines, int32_t& startLine, int32_t likely) {
  // The procedures of one name and different kinds hold lines apart, so at most one kind holds
  // the line. The kind the IDE reported for the line is the only one that can: when its lines do
  // not hold it (a second procedure of one name and kind, which the IDE answers with the first
  // one's lines), no other kind is asked, as each would only fail with error 35.
  std::array<vbide::vbext_ProcKind, 4> order = {vbide::vbext_pk_Proc, vbide::vbext_pk_Set,
                                                vbide::vbext_pk_Let, vbide::vbext_pk_Get};
  size_t kinds = order.size();
  if (likely >= 0) {
    auto it = std::find(order.begin(), order.end(), static_cast<vbide::vbext_ProcKind>(likely));
    if (it != order.end()) {
      order[0] = *it;
      kinds = 1;
    }
  }
  for (size_t i = 0; i < kinds; ++i) {
    const vbide::vbext_ProcKind k = order[i];
    try {
      const int32_t count = module.ProcCountLines(procName, k);
      const int32_t start = module.ProcStartLine(procName, k);
      if (!Contains(start, count, line)) continue;
      bodyLine = module.ProcBodyLine(procName, k);
      kind = k;
      countLines = count;
      startLine = start;
      return;
    } catch (const vb::Error& e) {
      if (e.Number() == vb::err::kSubOrFunctionNotDefined) continue;
      return;
    }
  }
}

bool NextProcedure(vbide::CodeModule& module, int32_t& line, ProcedureRow& row) {
  // The last procedure may start on the module's last line: the walk takes that line too. A line
  // whose procedure's lines do not hold it (a second procedure of one name and kind, which the
  // IDE answers with the first one's lines) is passed over, so that the procedures after it are
  // still listed.
  const int32_t lines = module.CountOfLines();
  while (line <= lines) {
    vbide::vbext_ProcKind ideKind = vbide::vbext_pk_Proc;
    row = ProcedureRow{module.ProcOfLine(line, ideKind), -1, 0, 0, 0};
    GetProcLines(module, row.name, line, row.kind, row.bodyLine, row.countLines, row.startLine,
                 ideKind);
    if (row.kind < 0 || row.countLines < 1) {
      // The rest of that copy has nothing more to tell.
      vbide::vbext_ProcKind next = ideKind;
      do {
        ++line;
      } while (line <= lines && module.ProcOfLine(line, next) == row.name && next == ideKind);
      continue;
    }
    line = std::max(line + 1, row.startLine + row.countLines);
    return true;
  }
  return false;
}

bool IsEventOfControls(std::string_view procName, const vb::Variant& controls) {
  return IsEventOfAny(procName, controls);
}

vb::Variant AllNameProcedures(vbide::CodeModule* module, std::string_view controlName) {
  std::vector<ProcedureRow> rows;
  vb::Variant result;

  TracedProc proc(kModule, "AllNameProcedures");
  proc.Run({
      [&] {
        if (module == nullptr) return Flow::Exit;
        rows.clear();
        int32_t line = module->CountOfDeclarationLines() + 1;
        for (ProcedureRow row; NextProcedure(*module, line, row);) rows.push_back(std::move(row));
        return rows.empty() ? Flow::Exit : Flow::Next;
      },
      [&] {
        const ControlNameSet controls(VBAArrayControlName(module));
        for (ProcedureRow& row : rows) {
          if (controls.HasEventOf(row.name)) row.kind = kProcKindControl;
        }
        if (controlName.empty()) return;
        for (ProcedureRow& row : rows) {
          if (IsEventOf(row.name, controlName)) row.kind = kProcKindControl;
        }
      },
      [&] {
        vb::Array list(0, static_cast<int32_t>(rows.size()) - 1, 0, 4);
        for (size_t i = 0; i < rows.size(); ++i) {
          const auto r = static_cast<int32_t>(i);
          list(r, kColName) = std::move(rows[i].name);
          list(r, kColKind) = rows[i].kind;
          list(r, kColStartLine) = rows[i].startLine;
          list(r, kColBodyLine) = rows[i].bodyLine;
          list(r, kColCountLines) = rows[i].countLines;
        }
        result = vb::Variant(std::move(list));
      },
  });
  return result;
}

vb::Variant VBAArrayControlName(vbide::CodeModule* module) {
  vb::Variant result;
  TracedProc proc(kModule, "VBAArrayControlName");
  proc.Run([&] {
    ResumeNext([&] {
      if (module == nullptr) return;
      const std::shared_ptr<vbide::VBComponent> component = module->Parent();
      if (!component) return;
      const std::shared_ptr<vbide::VBForm> designer = component->Designer();
      if (!designer) return;
      vbide::VBControls& controls = designer->VBControls();
      if (controls.Count() == 0) return;
      vb::Array names(1, controls.Count());
      for (int32_t i = 1; i <= controls.Count(); ++i)
        names(i) = controls.Item(i)->Properties().Item("Name").Value();
      result = vb::Variant(std::move(names));
    });
  });
  return result;
}

bool ReadMarker(std::string_view line, std::string& scheme) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() != '\'') return false;
  if (!vb::EqualsNoCase(vb::Left(trimmed, 12), kErrMarker)) return false;
  scheme = vb::Trim(vb::Mid(trimmed, 13));
  return true;
}

bool GetKEYDeclare(vbide::CodeModule& module, int32_t line, std::string& scheme) {
  bool result = false;
  TracedProc proc(kModule, "GetKEYDeclare");
  proc.Run({
      [&] {
        scheme.clear();
        return line <= 1 ? Flow::Exit : Flow::Next;
      },
      [&] {
        std::string found;
        if (ReadMarker(LineText(module, line - 1), found)) {
          result = true;
          scheme = std::move(found);
        }
      },
  });
  return result;
}

std::string GetKEYDeclareComponent(vbide::CodeModule& module) {
  std::string result;
  TracedProc proc(kModule, "GetKEYDeclareComponent");
  proc.Run([&] {
    if (module.CountOfDeclarationLines() < 1) return;
    std::string found;
    if (ReadMarker(LineText(module, 1), found)) result = std::move(found);
  });
  return result;
}

std::string DeleteUnderline(std::string_view text) {
  std::string result;
  TracedProc proc(kModule, "DeleteUnderline");
  proc.Run([&] {
    result.clear();
    result.reserve(text.size());
    std::string_view rest = text;
    for (;;) {
      const size_t end = rest.find(vb::code::kCrLf);
      if (end == std::string_view::npos) {
        result.append(rest);
        break;
      }
      const std::string_view line = rest.substr(0, end);
      if (!vb::code::IsContinued(line)) {
        result.append(rest.substr(0, end + vb::code::kCrLf.size()));
        rest.remove_prefix(end + vb::code::kCrLf.size());
        continue;
      }
      result.append(vb::code::WithoutContinuation(line));
      rest = TrimBlanks(rest.substr(end + vb::code::kCrLf.size()));
      if (rest.empty()) break;
    }
  });
  return result;
}

int32_t DopLine(std::string_view text) {
  int32_t result = 0;
  TracedProc proc(kModule, "DopLine");
  proc.Run([&] {
    result = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
      const size_t end = rest.find(vb::code::kCrLf);
      if (!vb::code::IsContinued(rest.substr(0, end))) break;
      ++result;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + vb::code::kCrLf.size());
    }
  });
  return result;
}

void ProjectDisplayName(vbide::VBProject* project, std::string& name, std::string& file) {
  name.clear();
  file.clear();
  if (project == nullptr) return;
  ResumeNext([&] {
    name = project->Name();
    file = project->FileName();
    if (file.empty()) return;
    const size_t separator = file.find_last_of("\\/");
    name = project->Name() + "[" +
           (separator == std::string::npos ? file : file.substr(separator + 1)) + "]";
  });
}

std::string_view ProcKindLabel(int32_t kind) {
  switch (kind) {
    case kProcKindLet:
      return " [Let]";
    case kProcKindSet:
      return " [Set]";
    case kProcKindGet:
      return " [Get]";
    case kProcKindControl:
      return " [Ctl]";
    default:
      return " [Proc]";
  }
}

bool IncludeAutoPosition() {
  bool result = false;
  TracedProc proc(kModule, "IncludeAutoPosition");
  proc.Run([&] { result = EqualsOne(options::Read(options::AutoPosition)); });
  return result;
}

std::string IncludeAuthor() {
  std::string result;
  TracedProc proc(kModule, "IncludeAuthor");
  proc.Run([&] {
    if (EqualsOne(options::Read(options::IncludeAutor)))
      result = options::ReadText(options::Author);
  });
  return result;
}

std::string IncludeDate() {
  std::string result;
  TracedProc proc(kModule, "IncludeDate");
  proc.Run([&] {
    if (EqualsOne(options::Read(options::IncludeDateTime)))
      result = vb::FormatDateGeneral(vb::Now());
  });
  return result;
}

}  // namespace brevanto::mFunctions
