#include "errorschemes/removal_engine.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "errorschemes/code_lines.h"
#include "errorschemes/scheme_records.h"

namespace brevanto::errorschemes {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

enum class Marker { None, HeaderOpen, HeaderClose, FooterOpen, FooterClose };

// A block marker counts only as a whole line, after an optional line number: a comment that
// merely mentions one is code of the user's.
Marker MarkerOf(std::string_view line) {
  std::string_view t = vbcode::TrimRightBlanks(vbcode::StatementAfterNumber(line));
  if (t.empty() || t[0] != '\'') return Marker::None;
  // Only a text with non-ASCII letters can fold to a marker at another length.
  if (t.size() != kHeaderOpen.size() && t.size() != kHeaderClose.size() && vbcode::IsAscii(t)) {
    return Marker::None;
  }
  if (vbcode::EqualsNoCase(t, kHeaderOpen)) return Marker::HeaderOpen;
  if (vbcode::EqualsNoCase(t, kHeaderClose)) return Marker::HeaderClose;
  if (vbcode::EqualsNoCase(t, kFooterOpen)) return Marker::FooterOpen;
  if (vbcode::EqualsNoCase(t, kFooterClose)) return Marker::FooterClose;
  return Marker::None;
}

// Labels and line numbers a procedure defines: a label line's name, or the number that a
// statement line starts with.
class Definitions {
 public:
  void AddLine(std::string_view line) {
    std::string_view number;
    std::string_view statement = vbcode::StatementAfterNumber(line, &number);
    if (!number.empty()) mNames.emplace_back(vbcode::WithoutLeadingZeros(number));
    std::string_view label;
    if (!statement.empty() && vbcode::IsLabelLine(statement, &label)) mNames.emplace_back(label);
  }
  bool Has(std::string_view name) const {
    if (vbcode::IsDigits(name)) name = vbcode::WithoutLeadingZeros(name);
    for (const std::string& n : mNames) {
      if (vbcode::IsDigits(n) ? n == name : vbcode::EqualsNoCase(name, n)) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> mNames;
};

bool HasOnErrorGoTo(std::string_view line) {
  return line.find("On Error GoTo ") != line.npos;
}

// A kept line and whether the common indentation may be taken from its front.
struct Kept {
  std::string_view text;
  bool shiftable;
};

// One line of the pass: turns a leading line number into nothing (the number and the blank
// after it go, so the statement keeps its place behind the number column) unless a statement
// jumps to it, and lowers the smallest indent by the lines that show where the body stands.
void ModifyWorkString(std::string_view line, const std::vector<std::string>& targets,
                      size_t& smallestIndent, size_t& firstNumberWidth, std::vector<Kept>& kept) {
  std::string_view word = vbcode::LeadingWord(line);
  if (!word.empty() && vbcode::IsNumberWord(word)) {
    if (vbcode::IsDigits(word) &&
        std::binary_search(targets.begin(), targets.end(), vbcode::WithoutLeadingZeros(word))) {
      kept.push_back({line, false});
      return;
    }
    size_t width = word.size() + 1;
    if (firstNumberWidth == kNone) firstNumberWidth = width;
    kept.push_back({line.substr(width), false});
    return;
  }
  size_t lead = vbcode::LeadingBlanks(line);
  if (lead == line.size()) return;
  // Labels (and comments written like one) get no pad from an insertion, so they give none
  // back: they stay where they stand.
  size_t space = line.find(' ', lead);
  std::string_view first = line.substr(lead, space == line.npos ? line.npos : space - lead);
  if (!first.empty() && first.back() == ':') {
    kept.push_back({line, false});
    return;
  }
  kept.push_back({line, true});
  char c = line[lead];
  // Tabs are not blanks: a tab-indented line is never shifted and says nothing.
  if (lead == 0 && c == '\t') return;
  if (lead == 0) {
    // A comment at column 1 and the declaration say nothing about the body's indentation;
    // any other statement at column 1 means the body is not indented.
    if (c == '\'') return;
    bool afterSelectCase = false;
    if (vbcode::ClassifyLine(line, afterSelectCase) == vbcode::kDeclarationLine) return;
    if (vbcode::IsEndLine(line)) return;
  }
  smallestIndent = std::min(smallestIndent, lead);
}

// Drops the blank lines and takes the smallest indent from the front of every shiftable line
// that begins with that many blanks.
void DeleteNullLinesAndMoveText(const std::vector<Kept>& kept, size_t smallestIndent,
                                std::vector<std::string_view>& lines) {
  const bool shift = smallestIndent > 0 && smallestIndent != kNone;
  for (const Kept& k : kept) {
    std::string_view text = k.text;
    if (vbcode::IsBlankLine(text)) continue;
    if (shift && k.shiftable && vbcode::LeadingBlanks(text) >= smallestIndent) {
      text.remove_prefix(smallestIndent);
    }
    lines.push_back(text);
  }
}

}  // namespace

void RemoveSchemeLines(std::string_view text, std::string_view label, RemovalViews& out) {
  out.status = EngineStatus::NoLines;
  out.lines.clear();
  out.changed.clear();
  const std::vector<std::string_view> lines = vbcode::SplitLines(text);
  const size_t n = lines.size();
  if (n == 0) return;

  // Statements: which lines continue the line above, and which line is the End line.
  std::vector<uint8_t> continuation(n, 0);
  size_t endIndex = kNone;
  bool previousContinued = false;
  for (size_t i = 0; i < n; ++i) {
    continuation[i] = previousContinued ? 1 : 0;
    if (!previousContinued && vbcode::IsEndLine(lines[i])) endIndex = i;
    previousContinued = vbcode::IsContinued(lines[i]);
  }

  // Header and footer regions, each from its opening to its closing marker line. A region that
  // is still open at the End line would take the End line with it: the procedure stays as it is.
  std::vector<uint8_t> inBlock(n, 0);
  size_t markerIndent = kNone;
  bool header = false;
  bool footer = false;
  bool anyBlock = false;
  for (size_t i = 0; i < n; ++i) {
    if (i == endIndex && (header || footer)) {
      out.status = EngineStatus::BlockNotClosed;
      return;
    }
    Marker m = continuation[i] ? Marker::None : MarkerOf(lines[i]);
    if (m == Marker::HeaderOpen || m == Marker::FooterOpen) {
      if (m == Marker::HeaderOpen) header = true;
      if (m == Marker::FooterOpen) footer = true;
      // The marker lines stand at the pad width of the numbering that came with them.
      std::string_view number;
      vbcode::StatementAfterNumber(lines[i], &number);
      if (markerIndent == kNone && number.empty()) markerIndent = vbcode::LeadingBlanks(lines[i]);
    }
    if (header || footer) {
      inBlock[i] = 1;
      anyBlock = true;
    }
    if (m == Marker::HeaderClose) header = false;
    if (m == Marker::FooterClose) footer = false;
  }
  if (header || footer) {
    out.status = EngineStatus::BlockNotClosed;
    return;
  }

  // Line numbers that the code outside the blocks jumps to must stay.
  std::vector<std::string> targets;
  for (size_t i = 0; i < n; ++i) {
    if (!inBlock[i]) vbcode::CollectJumpTargets(lines[i], targets);
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

  std::vector<Kept> kept;
  kept.reserve(n);
  size_t smallestIndent = kNone;
  size_t firstNumberWidth = kNone;
  bool anyOnErrorGoTo = false;
  std::string rewritten;
  for (size_t i = 0; i < n; ++i) {
    if (inBlock[i]) continue;
    std::string_view line = lines[i];
    if (!label.empty() && vbcode::ReplaceOnErrorGoTo(line, label, "0", rewritten)) {
      out.changed.push_back(std::move(rewritten));
      line = out.changed.back();
    }
    if (vbcode::IsBlankLine(line)) continue;
    if (!anyOnErrorGoTo && HasOnErrorGoTo(line)) anyOnErrorGoTo = true;
    if (endIndex != kNone && i > endIndex) {
      // Comments after the End line belong to no statement of the procedure.
      kept.push_back({line, false});
    } else if (i == endIndex) {
      kept.push_back({line, true});
    } else if (continuation[i]) {
      // A continued statement's lines got the pad too; one at column 1 says nothing.
      kept.push_back({line, true});
      size_t lead = vbcode::LeadingBlanks(line);
      if (lead > 0) smallestIndent = std::min(smallestIndent, lead);
    } else {
      ModifyWorkString(line, targets, smallestIndent, firstNumberWidth, kept);
    }
  }

  // The numbered lines and the block marker lines show the pad width of an earlier insertion
  // even when every padded line stands deeper.
  smallestIndent = std::min({smallestIndent, firstNumberWidth, markerIndent});
  out.lines.reserve(kept.size());
  DeleteNullLinesAndMoveText(kept, smallestIndent, out.lines);

  // An "On Error GoTo" whose label went with a block would not compile: it goes back to
  // "On Error GoTo 0".
  if (anyOnErrorGoTo && anyBlock) {
    Definitions before;
    Definitions after;
    for (size_t i = 0; i < n; ++i) {
      if (!continuation[i]) before.AddLine(lines[i]);
    }
    bool continued = false;
    for (std::string_view line : out.lines) {
      if (!continued) after.AddLine(line);
      continued = vbcode::IsContinued(line);
    }
    std::vector<std::string_view> jumps;
    for (std::string_view& line : out.lines) {
      if (!HasOnErrorGoTo(line)) continue;
      jumps.clear();
      vbcode::OnErrorGoToTargets(line, jumps);
      for (std::string_view target : jumps) {
        if (target == "0" || !before.Has(target) || after.Has(target)) continue;
        std::string_view code = vbcode::CodePart(line);
        std::string name(target);
        if (vbcode::ReplaceOnErrorGoTo(code, name, "0", rewritten)) {
          rewritten.append(line.substr(code.size()));
          out.changed.push_back(std::move(rewritten));
          line = out.changed.back();
        }
      }
    }
  }
  out.status = out.lines.empty() ? EngineStatus::NoLines : EngineStatus::Rewritten;
}

RemovedLines RemoveScheme(std::string_view text, std::string_view label) {
  RemovalViews views;
  RemoveSchemeLines(text, label, views);
  RemovedLines result;
  result.status = views.status;
  result.lines.reserve(views.lines.size());
  for (std::string_view line : views.lines) result.lines.emplace_back(line);
  return result;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.append(vbcode::kCrLf);
    text.append(lines[i]);
  }
  return text;
}

std::string BlockNotClosedMessage(std::string_view componentName, std::string_view memberName) {
  std::string message = "The error handler block of ";
  message.append(componentName).append(".").append(memberName);
  message.append(" is not closed before its End line; the procedure was left unchanged.");
  return message;
}

}  // namespace brevanto::errorschemes

namespace brevanto::mInsertErrorHandlerCode {

errorschemes::RemovedLines RemoveErrorHandlerScheme(std::string_view text, std::string_view label) {
  return errorschemes::RemoveScheme(text, label);
}

}  // namespace brevanto::mInsertErrorHandlerCode
