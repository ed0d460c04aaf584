#include "naming/control_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"

namespace brevanto::mControlName {

namespace {

constexpr const char* kModule = "mControlName";

// The delimiters a reference to the control stands between, in the order they are replaced.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kReferences = {{
    {".", "."},
    {" ", " "},
    {".", " "},
    {" ", "."},
    {"\r\n", "\r\n"},
    {" ", "\r\n"},
    {".", "\r\n"},
}};

// Replaces `from` where it stands as a whole name, so that renaming Text1_Change leaves
// MyText1_Change and Text1_Changed alone.
std::string ReplaceWholeName(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, at)) {
    const size_t end = at + from.size();
    const bool before = at > 0 && vb::code::IsNameChar(text[at - 1]);
    const bool after = end < text.size() && vb::code::IsNameChar(text[end]);
    if (before || after) {
      ++at;
      continue;
    }
    out.append(text.substr(copied, at - copied));
    out.append(to);
    copied = at = end;
  }
  out.append(text.substr(copied));
  return out;
}

// The part of a procedure name before its last "_"; npos-free: `found` tells whether it has one.
std::string_view ControlPart(std::string_view procName, bool& found) {
  const size_t underscore = procName.rfind('_');
  found = underscore != std::string_view::npos;
  return found ? procName.substr(0, underscore) : std::string_view();
}

// Writes the lines of `after` that differ from those of `before`, each in one step. When one
// cannot be written the lines already written are put back before the error goes on.
void WriteChangedLines(vbide::CodeModule& module, std::string_view before, std::string_view after) {
  if (before == after) return;
  std::vector<std::string_view> oldLines;
  std::vector<std::string_view> newLines;
  vb::code::SplitLines(before, oldLines);
  vb::code::SplitLines(after, newLines);
  // The rename replaces line breaks only by line breaks.
  if (oldLines.size() != newLines.size())
    vb::Raise(vb::err::kInvalidProcedureCall, "The renamed code does not match the module",
              kModule);

  std::vector<int32_t> changed;
  for (size_t i = 0; i < newLines.size(); ++i) {
    if (oldLines[i] == newLines[i]) continue;
    const auto line = static_cast<int32_t>(i) + 1;
    if (static_cast<size_t>(vb::Len(newLines[i])) > vb::code::kMaxLineLength) {
      vb::Raise(vb::err::kInvalidProcedureCall,
                fmt::format("Line {} of {} would be longer than {} characters with the new name; "
                            "the code was not changed",
                            line, module.Name(), vb::code::kMaxLineLength),
                kModule);
    }
    changed.push_back(line);
  }

  size_t written = 0;
  try {
    for (; written < changed.size(); ++written) {
      const int32_t line = changed[written];
      module.ReplaceLine(line, newLines[static_cast<size_t>(line - 1)]);
    }
  } catch (...) {
    while (written > 0) {
      const int32_t line = changed[--written];
      ResumeNext([&] { module.ReplaceLine(line, oldLines[static_cast<size_t>(line - 1)]); });
    }
    throw;
  }
}

}  // namespace

std::vector<std::string> ControlEventProcedures(const vb::Variant& procedures,
                                                std::string_view controlName) {
  std::vector<std::string> names;
  if (!procedures.IsArray()) return names;
  const vb::Array& rows = procedures.GetArray();
  for (int32_t row = rows.LBound(1); row <= rows.UBound(1); ++row) {
    if (rows(row, mFunctions::kColKind).ToLong() != mFunctions::kProcKindControl) continue;
    std::string name = rows(row, mFunctions::kColName).ToString();
    bool found = false;
    const std::string_view control = ControlPart(name, found);
    if (!found || !vb::EqualsNoCase(control, controlName)) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::string RenamedCode(std::string_view text, const std::vector<std::string>& eventProcedures,
                        std::string_view oldName, std::string_view newName) {
  std::string code(text);
  for (const std::string& procName : eventProcedures) {
    const size_t underscore = procName.rfind('_');
    if (underscore == std::string::npos) continue;
    std::string renamed(newName);
    renamed.append(procName, underscore);
    code = ReplaceWholeName(code, procName, renamed);
  }
  for (const auto& [before, after] : kReferences) {
    std::string from(before);
    from.append(oldName).append(after);
    std::string to(before);
    to.append(newName).append(after);
    code = vb::Replace(code, from, to);
  }
  return code;
}

void RunUpdateCodeName(vbide::CodeModule* module, const std::string& oldName,
                       const std::string& newName) {
  int32_t count = 0;
  std::string text;
  vb::Variant procedures;
  std::string renamed;
  TracedProc proc(kModule, "RunUpdateCodeName");
  proc.Run({
      [&] {
        if (module == nullptr) return Flow::Exit;
        count = module->CountOfLines();
        return count < 1 ? Flow::Exit : Flow::Next;
      },
      [&] { text = module->Lines(1, count); },
      [&] {
        procedures = mFunctions::AllNameProcedures(module, oldName);
        return procedures.IsArray() ? Flow::Next : Flow::Exit;
      },
      [&] {
        renamed = RenamedCode(text, ControlEventProcedures(procedures, oldName), oldName, newName);
      },
      [&] { WriteChangedLines(*module, text, renamed); },
  });
}

}  // namespace brevanto::mControlName
