#include "errorschemes/removal_engine.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/errors/traced.h"
#include "errorschemes/code_lines.h"
#include "errorschemes/scheme_records.h"
#include "platform/vb/strings.h"

namespace brevanto::errorschemes {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

namespace code = vb::code;

enum class Marker { None, HeaderOpen, HeaderClose, FooterOpen, FooterClose };

// A block marker counts only as a whole line, after an optional line number: a comment that
// merely mentions one is code of the user's.
Marker MarkerOf(std::string_view line, size_t lead) {
  if (lead >= line.size()) return Marker::None;
  std::string_view t;
  if (line[lead] == '\'') {
    t = code::TrimRight(line.substr(lead));
  } else if (code::IsDigit(line[lead]) && line.find('\'') != std::string_view::npos) {
    t = code::TrimRight(code::ReadLineStart(line).statement);
  }
  // Every marker begins with "'<", and no other character folds to '<'.
  if (t.size() < kHeaderOpen.size() || t[0] != '\'' || t[1] != '<') return Marker::None;
  if (vb::EqualsNoCase(t, kHeaderOpen)) return Marker::HeaderOpen;
  if (vb::EqualsNoCase(t, kHeaderClose)) return Marker::HeaderClose;
  if (vb::EqualsNoCase(t, kFooterOpen)) return Marker::FooterOpen;
  if (vb::EqualsNoCase(t, kFooterClose)) return Marker::FooterClose;
  return Marker::None;
}

bool HasOnErrorGoTo(std::string_view line) {
  return line.find("On Error GoTo ") != line.npos;
}

// A kept line and whether the common indentation may be taken from its front.
struct Kept {
  std::string_view text;
  size_t from;  // the line of the text
  size_t lead;  // the blanks in front of `text`
  bool shiftable;
  bool keepBlank = false;  // a blank line that ends a continued line, which must not join the next
};

// What the lines tell of the body's indentation. Whether a line counts never depends on its
// own leading blanks, so that a second removal finds nothing more to take.
struct Indents {
  size_t code = kNone;   // statements
  size_t loose = kNone;  // comments and tab-indented lines: they count only when no statement does
  size_t firstNumberWidth = kNone;

  size_t Smallest() const { return code != kNone ? code : loose; }
};

// One line of the pass: turns a leading line number into nothing (the number and the blank
// after it go, so the statement keeps its place behind the number column) unless a statement
// jumps to it, and notes what the line tells of the indentation.
void ModifyWorkString(std::string_view line, size_t lead, size_t from,
                      const std::vector<std::string>& targets, Indents& indents,
                      std::vector<Kept>& kept, bool& numbersTaken) {
  // The IDE writes line numbers at column 1.
  const code::LineStart start =
      code::IsDigit(line[0]) ? code::ReadLineStart(line) : code::LineStart{};
  if (!start.number.empty()) {
    // A number alone is a label, and so is a number jumped to: like the other labels it keeps
    // its place and gives no indentation. A line of tabs is no blank line to the engines, and an
    // insertion that numbered one ("20 " and a tab) gets it back as it was.
    const std::string_view rest = line.substr(start.number.size());
    const bool alone =
        start.statement.empty() && (rest.empty() || rest[0] != ' ' || IsBlankLine(rest.substr(1)));
    if (alone ||
        std::binary_search(targets.begin(), targets.end(), WithoutLeadingZeros(start.number))) {
      kept.push_back({line, from, lead, false});
      return;
    }
    size_t width = start.number.size() + 1;
    if (indents.firstNumberWidth == kNone) indents.firstNumberWidth = width;
    const std::string_view statement = line.substr(width);
    kept.push_back({statement, from, LeadingBlanks(statement), false});
    numbersTaken = true;
    return;
  }
  if (lead == line.size()) return;
  std::string_view statement = line.substr(lead);
  // Labels (and comments written like one) get no pad from an insertion, so they give none
  // back: they stay where they stand.
  if (BeginsWithLabelWord(statement)) {
    kept.push_back({line, from, lead, false});
    return;
  }
  kept.push_back({line, from, lead, true});
  char c = statement[0];
  // A comment may stand anywhere, and tabs are not blanks: such lines tell the indentation
  // only of a body that holds nothing else.
  if (c == '\'' || c == '\t') {
    indents.loose = std::min(indents.loose, lead);
    return;
  }
  // A declaration or an End line stands at column 1 whatever the body does.
  if (IsFrameStatement(statement)) return;
  indents.code = std::min(indents.code, lead);
}

struct Scratch {
  std::vector<std::string_view> lines;
  ProcedureShape shape;
  std::vector<uint8_t> inBlock;
  std::vector<size_t> leads;  // the blanks in front of each line
  std::vector<Kept> kept;
  std::vector<size_t> keptFrom;  // the line of the text each remaining line comes from
  LineRoles keptRoles;
  std::vector<size_t> candidates;
};

// A run calls this for every procedure of a project: the working lists keep their storage. The
// call keeps the compiler from looking the thread's copy up again at every use.
[[gnu::noinline]] Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// Drops the blank lines (but those that end a continued line) and takes the smallest indent from
// the front of every shiftable line that begins with that many blanks.
void DeleteNullLinesAndMoveText(const std::vector<Kept>& kept, size_t smallestIndent,
                                std::vector<std::string_view>& lines, std::vector<size_t>& from) {
  const bool shift = smallestIndent > 0 && smallestIndent != kNone;
  from.clear();
  for (const Kept& k : kept) {
    std::string_view text = k.text;
    if (!k.keepBlank && k.lead == text.size()) continue;
    if (shift && k.shiftable && k.lead >= smallestIndent) {
      text.remove_prefix(smallestIndent);
    }
    lines.push_back(text);
    from.push_back(k.from);
  }
}

// The frame of the remaining lines from that of the text, for a removal that left out blank
// lines only and took nothing but leading blanks off the others. False when a line of the frame
// is not among them.
bool KeptFrame(const ProcedureShape& shape, const std::vector<size_t>& from, ProcedureShape& kept) {
  const size_t n = from.size();
  kept.fault = shape.fault;
  kept.roles.resize(n);
  kept.carries.resize(n);
  for (size_t i = 0; i < n; ++i) {
    kept.roles[i] = shape.roles[from[i]];
    kept.carries[i] = shape.carries[from[i]];
  }
  bool whole = true;
  auto at = [&](size_t line) {
    if (line == ProcedureShape::kNone) return line;
    auto it = std::lower_bound(from.begin(), from.end(), line);
    if (it == from.end() || *it != line) {
      whole = false;
      return ProcedureShape::kNone;
    }
    return static_cast<size_t>(it - from.begin());
  };
  kept.declaration = at(shape.declaration);
  kept.headerAfter = at(shape.headerAfter);
  kept.endLine = at(shape.endLine);
  return whole;
}

// The header and footer regions, each from its opening to its closing marker line, marked in
// `inBlock`; `leads` gets the blanks in front of every line. BlockNotClosed when a region is
// still open at the End line or at the end of the text: it would take the End line with it.
// BlockNotOpened when a closing line stands outside its region: the lines above it, which the
// person left of the block, would stay as code of the procedure's own.
struct Regions {
  size_t markerIndent = kNone;  // the pad width the marker lines stand at
  bool any = false;
  std::string_view unopened;  // the closing line without its opening one
};
EngineStatus FindRegions(const std::vector<std::string_view>& lines, const ProcedureShape& shape,
                         Scratch& scratch, Regions& regions) {
  const size_t n = lines.size();
  std::vector<uint8_t>& inBlock = scratch.inBlock;
  inBlock.assign(n, 0);
  std::vector<size_t>& leads = scratch.leads;
  leads.resize(n);
  bool header = false;
  bool footer = false;
  for (size_t i = 0; i < n; ++i) {
    if (i == shape.endLine && (header || footer)) return EngineStatus::BlockNotClosed;
    leads[i] = LeadingBlanks(lines[i]);
    Marker m = shape.roles[i] != LineRole::kStatement ? Marker::None : MarkerOf(lines[i], leads[i]);
    if ((m == Marker::HeaderClose && !header) || (m == Marker::FooterClose && !footer)) {
      regions.unopened = code::Trim(lines[i]);
      return EngineStatus::BlockNotOpened;
    }
    if (m == Marker::HeaderOpen || m == Marker::FooterOpen) {
      if (m == Marker::HeaderOpen) header = true;
      if (m == Marker::FooterOpen) footer = true;
      // The marker lines stand at the pad width of the numbering that came with them.
      if (regions.markerIndent == kNone && !MayBeginWithNumber(lines[i])) {
        regions.markerIndent = leads[i];
      }
    }
    if (header || footer) {
      inBlock[i] = 1;
      regions.any = true;
    }
    if (m == Marker::HeaderClose) header = false;
    if (m == Marker::FooterClose) footer = false;
  }
  return header || footer ? EngineStatus::BlockNotClosed : EngineStatus::Rewritten;
}

// Whether a jump by name may stand in the line: GoTo and GoSub begin with "go", Resume with "res",
// in any case (a module file written by hand keeps the case of its keywords); most lines hold
// neither.
bool MayJumpByName(std::string_view line) noexcept {
  auto lower = [&](size_t i) { return static_cast<char>(line[i] | 0x20); };
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if ((lower(i) == 'g' && lower(i + 1) == 'o') ||
        (lower(i) == 'r' && lower(i + 1) == 'e' && i + 2 < line.size() && lower(i + 2) == 's'))
      return true;
  }
  return false;
}

// The labels and line numbers that only the blocks define, which code of the procedure's own
// jumps to, as the jumps write them, each once; `numbers` are the line numbers that code outside
// the blocks jumps to. Most procedures jump to no label outside their blocks: the names the
// procedure defines are read only for those that do.
void JumpsIntoBlocks(const std::vector<std::string_view>& lines, const ProcedureShape& shape,
                     const std::vector<uint8_t>& inBlock, const std::vector<std::string>& numbers,
                     std::vector<std::string>& jumped) {
  std::vector<std::string_view> targets(numbers.begin(), numbers.end());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (inBlock[i] || shape.roles[i] == LineRole::kContinuesComment) continue;
    if (MayJumpByName(lines[i])) CollectNamedJumps(lines[i], shape.carries[i], targets);
  }
  if (targets.empty()) return;
  DefinedNames blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (inBlock[i] && shape.roles[i] == LineRole::kStatement) blocks.AddLine(lines[i]);
  }
  std::erase_if(targets, [&](std::string_view target) { return !blocks.Has(target); });
  if (targets.empty()) return;
  DefinedNames own;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!inBlock[i] && shape.roles[i] == LineRole::kStatement) own.AddLine(lines[i]);
  }
  for (std::string_view target : targets) {
    if (own.Has(target)) continue;
    const bool seen = std::any_of(jumped.begin(), jumped.end(), [&](const std::string& name) {
      return vb::EqualsNoCase(name, target);
    });
    if (!seen) jumped.emplace_back(target);
  }
}

// Erl read outside the blocks, by code of the user's. Erl read in a block is the scheme's, which
// numbers the lines for it. The callers ask only of a text that may name Erl at all.
bool UserCodeReadsErl(const std::vector<std::string_view>& lines, const ProcedureShape& shape,
                      const std::vector<uint8_t>& inBlock) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!inBlock[i] && shape.roles[i] != LineRole::kContinuesComment &&
        ReadsErl(lines[i], shape.carries[i])) {
      return true;
    }
  }
  return false;
}

// Whether `holds` is true of a line of the body, between the declarations and the End line; it
// is given the line's index.
template <typename Holds>
bool AnyBodyLine(const std::vector<std::string_view>& lines, const ProcedureShape& shape,
                 Holds&& holds) {
  const size_t first = shape.headerAfter == ProcedureShape::kNone ? 0 : shape.headerAfter + 1;
  const size_t end = std::min(shape.endLine, lines.size());
  for (size_t i = first; i < end; ++i) {
    if (holds(i)) return true;
  }
  return false;
}

// A statement of the body that carries a line number (the IDE writes them at column 1).
bool HasLineNumbers(const std::vector<std::string_view>& lines, const ProcedureShape& shape) {
  return AnyBodyLine(lines, shape, [&](size_t i) {
    const std::string_view line = lines[i];
    return shape.roles[i] == LineRole::kStatement && !line.empty() && code::IsDigit(line[0]) &&
           !DefinedNumber(line).empty();
  });
}

// What the declaration a procedure's text begins with (its first logical line) tells: its name,
// "" when the text begins with none, and whether it is Private.
struct OwnDeclaration {
  std::string name;
  bool isPrivate = false;
};
OwnDeclaration ReadOwnDeclaration(std::string_view text) {
  code::LogicalLines logical(text);
  std::string_view first;
  code::ProcDeclaration declaration;
  if (!logical.Next(first) || !code::ReadProcDeclaration(first, declaration)) return {};
  return {std::string(declaration.name), code::IsKeyword(declaration.scope, "Private")};
}

// A use of the procedure's own name in its body is its return value, or a call of itself, which
// reaches nothing the procedure does not do already.
bool IsOwnName(std::string_view qualifier, std::string_view name, std::string_view own) {
  return !own.empty() && (qualifier.empty() || vb::EqualsNoCase(qualifier, "Me")) &&
         vb::EqualsNoCase(name, own);
}

// Erl answers with the line number of the statement that failed, in the procedure's own code and
// in a procedure it calls that has no On Error of its own (one would clear it): a procedure whose
// numbers are read so keeps every one where it stands. Only a procedure without blocks has
// numbers of its own: those that came with the blocks of an insertion, which leaves such a
// procedure alone, are the scheme's and go with them. Rewritten when nothing keeps them.
EngineStatus NumbersReadByErl(std::string_view text, const std::vector<std::string_view>& lines,
                              const ProcedureShape& shape, const std::vector<uint8_t>& inBlock,
                              const ErlReaders* readers, std::string& reader) {
  const bool mayReadErl = MayNameErl(text);
  if ((!mayReadErl && readers == nullptr) || !HasLineNumbers(lines, shape)) {
    return EngineStatus::Rewritten;
  }
  if (mayReadErl && UserCodeReadsErl(lines, shape, inBlock)) return EngineStatus::ReadsErl;
  if (readers != nullptr && readers->Any()) {
    const std::string own = ReadOwnDeclaration(text).name;
    const bool calls = AnyBodyLine(lines, shape, [&](size_t i) {
      if (shape.roles[i] == LineRole::kContinuesComment) return false;
      return ForEachUsedName(lines[i], shape.carries[i],
                             [&](std::string_view qualifier, std::string_view name, NameUse use) {
                               if (IsOwnName(qualifier, name, own)) return false;
                               const std::string_view reached =
                                   readers->Reached(qualifier, name, use);
                               if (reached.empty()) return false;
                               reader.assign(reached);
                               return true;
                             });
    });
    if (calls) return EngineStatus::CalleeReadsErl;
  }
  return EngineStatus::Rewritten;
}

// The line numbers that the code outside the blocks jumps to, which must stay; sorted, each once.
void CollectTargets(std::string_view text, const std::vector<std::string_view>& lines,
                    const ProcedureShape& shape, const std::vector<uint8_t>& inBlock,
                    std::vector<std::string>& targets) {
  // A text without a digit after a blank names no line at all.
  if (AnyDigitAfterBlank(text)) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!inBlock[i] && shape.roles[i] != LineRole::kContinuesComment) {
        CollectJumpTargets(lines[i], shape.carries[i], targets);
      }
    }
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
}

// What the lines outside the blocks keep: each line's text without its number where the number
// goes, the indents they show, and whether any says "On Error GoTo" or lost its number.
struct KeptLines {
  Indents indents;
  bool anyOnErrorGoTo = false;
  bool numbersTaken = false;
};
KeptLines KeepLines(std::string_view text, const std::vector<std::string_view>& lines,
                    const ProcedureShape& shape, const std::vector<std::string>& targets,
                    Scratch& scratch) {
  KeptLines result;
  std::vector<Kept>& kept = scratch.kept;
  kept.clear();
  // Most procedures hold no "On Error GoTo" at all: their lines need no looking at for one.
  const bool mayJumpOnError = HasOnErrorGoTo(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (scratch.inBlock[i]) continue;
    const std::string_view line = lines[i];
    const size_t lead = scratch.leads[i];
    const bool blank = lead == line.size();
    const LineRole role = shape.roles[i];
    // A comment's continuation is comment text, and a continuation line, even a blank one, ends
    // its statement where it stands: both stay as they are.
    if (role != LineRole::kStatement && (role == LineRole::kContinuesComment || blank)) {
      kept.push_back({line, i, lead, false, true});
      continue;
    }
    if (blank) continue;
    if (mayJumpOnError && !result.anyOnErrorGoTo && HasOnErrorGoTo(line)) {
      result.anyOnErrorGoTo = true;
    }
    if ((shape.endLine != kNone && i > shape.endLine) || shape.IsFrame(i)) {
      // The declarations and the End line stand where the user put them, and comments after
      // the End line belong to no statement of the procedure.
      kept.push_back({line, i, lead, false});
    } else if (role == LineRole::kContinuesStatement) {
      // A continued statement's lines got the pad too.
      kept.push_back({line, i, lead, true});
      size_t& indent = line[lead] == '\t' ? result.indents.loose : result.indents.code;
      indent = std::min(indent, lead);
    } else {
      ModifyWorkString(line, lead, i, targets, result.indents, kept, result.numbersTaken);
    }
  }
  return result;
}

// An "On Error GoTo" of the scheme's label, or of a label that went with a block, would not
// compile once its label is gone: it goes back to "On Error GoTo 0". A label the procedure still
// defines is its own handler's, and stays on. `lines` are the lines before the removal.
void ReleaseJumpsToGoneLabels(const std::vector<std::string_view>& lines,
                              const ProcedureShape& shape, std::string_view label, bool anyBlock,
                              Scratch& scratch, RemovalViews& out) {
  LineRoles& remaining = scratch.keptRoles;
  ReadLineRoles(out.lines, remaining);
  // Most "On Error GoTo" name 0, or a label no block held: only the others need the labels the
  // procedure defines.
  std::vector<size_t>& candidates = scratch.candidates;
  candidates.clear();
  std::vector<std::string_view> jumps;
  for (size_t i = 0; i < out.lines.size(); ++i) {
    if (remaining.roles[i] == LineRole::kContinuesComment || !HasOnErrorGoTo(out.lines[i])) {
      continue;
    }
    jumps.clear();
    OnErrorGoToTargets(out.lines[i], jumps, remaining.carries[i]);
    for (std::string_view target : jumps) {
      if (target != "0" && (anyBlock || target == label)) {
        candidates.push_back(i);
        break;
      }
    }
  }
  if (candidates.empty()) return;

  DefinedNames before;
  DefinedNames after;
  if (anyBlock) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (shape.roles[i] == LineRole::kStatement) before.AddLine(lines[i]);
    }
  }
  for (size_t i = 0; i < out.lines.size(); ++i) {
    if (remaining.roles[i] == LineRole::kStatement) after.AddLine(out.lines[i]);
  }
  std::string rewritten;
  for (size_t i : candidates) {
    std::string_view& line = out.lines[i];
    jumps.clear();
    OnErrorGoToTargets(line, jumps, remaining.carries[i]);
    for (std::string_view target : jumps) {
      if (target == "0" || after.Has(target)) continue;
      if (target != label && !before.Has(target)) continue;
      std::string name(target);
      if (ReplaceOnErrorGoTo(line, name, "0", rewritten, remaining.carries[i])) {
        out.changed.push_back(std::move(rewritten));
        line = out.changed.back();
      }
    }
  }
}

}  // namespace

void RemoveSchemeLines(std::string_view text, std::string_view label, RemovalViews& out,
                       const ErlReaders* readers) {
  out.status = EngineStatus::NoLines;
  out.lines.clear();
  out.changed.clear();
  out.targets.clear();
  out.detail.clear();
  out.jumpedIntoBlocks.clear();
  out.framed = false;
  Scratch& scratch = ThreadScratch();
  std::vector<std::string_view>& lines = scratch.lines;
  code::SplitLines(text, lines);
  if (lines.empty()) return;

  ProcedureShape& shape = scratch.shape;
  ReadProcedure(lines, shape);
  if (shape.fault == ShapeFault::kOneLine) {
    out.status = EngineStatus::OneLine;
    return;
  }
  Regions regions;
  if (const EngineStatus found = FindRegions(lines, shape, scratch, regions);
      found != EngineStatus::Rewritten) {
    out.status = found;
    out.detail = regions.unopened;
    return;
  }
  if (!regions.any) {
    const EngineStatus kept =
        NumbersReadByErl(text, lines, shape, scratch.inBlock, readers, out.detail);
    if (kept != EngineStatus::Rewritten) {
      out.status = kept;
      return;
    }
  }
  CollectTargets(text, lines, shape, scratch.inBlock, out.targets);
  const KeptLines kept = KeepLines(text, lines, shape, out.targets, scratch);

  // The numbered lines and the block marker lines show the pad width of an earlier insertion
  // even when every padded line stands deeper.
  const size_t smallestIndent =
      std::min({kept.indents.Smallest(), kept.indents.firstNumberWidth, regions.markerIndent});
  out.lines.reserve(scratch.kept.size());
  DeleteNullLinesAndMoveText(scratch.kept, smallestIndent, out.lines, scratch.keptFrom);

  if (kept.anyOnErrorGoTo && (regions.any || !label.empty())) {
    ReleaseJumpsToGoneLabels(lines, shape, label, regions.any, scratch, out);
  }
  out.status = out.lines.empty() ? EngineStatus::NoLines : EngineStatus::Rewritten;
  if (out.status == EngineStatus::Rewritten && !regions.any && !kept.numbersTaken &&
      out.changed.empty()) {
    out.framed = KeptFrame(shape, scratch.keptFrom, out.shape);
  }
  if (regions.any && out.status == EngineStatus::Rewritten) {
    JumpsIntoBlocks(lines, shape, scratch.inBlock, out.targets, out.jumpedIntoBlocks);
    if (!out.jumpedIntoBlocks.empty()) {
      out.status = EngineStatus::JumpsIntoBlock;
      out.detail = out.jumpedIntoBlocks.front();
    }
  }
}

RemovalViews& ThreadRemovalViews() {
  thread_local RemovalViews views;
  return views;
}

namespace {

// Calls each(i, code) for each line of the procedure's own code (the blocks of an insertion are
// the scheme's), from the first, with the code of the line that runs before its first On Error
// statement: the lines after that one are not given, as an On Error clears what Erl answers
// before they run. Stops, and returns true, when each returns true.
template <typename Each>
bool EachLineBeforeOnError(const std::vector<std::string_view>& lines, const ProcedureShape& shape,
                           const std::vector<uint8_t>& inBlock, bool mayNameError, Each&& each) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (inBlock[i] || shape.roles[i] == LineRole::kContinuesComment) continue;
    const size_t onError =
        mayNameError ? OnErrorAt(lines[i], shape.carries[i]) : std::string_view::npos;
    if (each(i, lines[i].substr(0, onError))) return true;
    if (onError != std::string_view::npos) return false;
  }
  return false;
}

// Whether the letters "error" stand anywhere in the text, in any case: a text without them holds
// no On Error.
bool MayNameError(std::string_view text) noexcept {
  for (size_t at = text.find_first_of("rR"); at != std::string_view::npos;
       at = text.find_first_of("rR", at + 1)) {
    if (at >= 1 && at + 3 < text.size() && (text[at - 1] | 0x20) == 'e' &&
        (text[at + 1] | 0x20) == 'r' && (text[at + 2] | 0x20) == 'o' &&
        (text[at + 3] | 0x20) == 'r') {
      return true;
    }
  }
  return false;
}

// Reads a procedure's text into lists of its own (the engine that asks may be reading with the
// thread's): its lines, its shape, and the lines of its blocks. A block left open is no block: its
// lines are read as the procedure's own.
void ReadOwnLines(std::string_view text, Scratch& scratch) {
  code::SplitLines(text, scratch.lines);
  ReadProcedure(scratch.lines, scratch.shape);
  Regions regions;
  if (FindRegions(scratch.lines, scratch.shape, scratch, regions) != EngineStatus::Rewritten) {
    scratch.inBlock.assign(scratch.lines.size(), 0);
  }
}

// Where the statements that follow a declaration on its last line begin: at the first statement
// of the line after the declaration's own, which begins the line when `declares` (the size of
// the line when none follows).
size_t StatementsAfterDeclaration(std::string_view line, code::Carry carry, bool declares) {
  code::Scanner scanner(line, carry);
  bool skip = declares;
  for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) {
    if (!t.statementStart) continue;
    if (!skip) return t.pos;
    skip = false;
  }
  return line.size();
}

}  // namespace

ErlHelperText ReadErlHelper(std::string_view text) {
  ErlHelperText result;
  if (!MayNameErl(text)) return result;
  result.isPrivate = ReadOwnDeclaration(text).isPrivate;
  Scratch scratch;
  ReadOwnLines(text, scratch);
  const std::vector<std::string_view>& lines = scratch.lines;
  const ProcedureShape& shape = scratch.shape;
  if (!UserCodeReadsErl(lines, shape, scratch.inBlock)) return result;
  result.readsCallersErl = EachLineBeforeOnError(
      lines, shape, scratch.inBlock, MayNameError(text),
      [&](size_t i, std::string_view code) { return ReadsErl(code, shape.carries[i]); });
  return result;
}

void ForEachCallBeforeOnError(
    std::string_view text,
    const std::function<bool(std::string_view, std::string_view, NameUse)>& used, bool* isPrivate) {
  Scratch scratch;
  ReadOwnLines(text, scratch);
  const std::vector<std::string_view>& lines = scratch.lines;
  const ProcedureShape& shape = scratch.shape;
  const OwnDeclaration declaration = ReadOwnDeclaration(text);
  if (isPrivate != nullptr) *isPrivate = declaration.isPrivate;
  const std::string& own = declaration.name;
  // The body: below the declarations, above the End line; a procedure on one line has its
  // statements after its declaration, on the declaration's last line.
  const bool oneLine = shape.fault == ShapeFault::kOneLine;
  const size_t body = shape.headerAfter == ProcedureShape::kNone ? 0 : shape.headerAfter + 1;
  const size_t end = std::min(shape.endLine, lines.size());
  EachLineBeforeOnError(
      lines, shape, scratch.inBlock, MayNameError(text), [&](size_t i, std::string_view code) {
        // On the one line of a procedure, the names before its first statement are its
        // declaration's. The line is read whole all the same: cut off there, a lone word with a
        // colon after it would read as a label ("ErrPreserve: End Sub").
        size_t from = 0;
        if (oneLine) {
          if (i != shape.headerAfter) return false;
          from = StatementsAfterDeclaration(lines[i], shape.carries[i], i == shape.declaration);
        } else if (i < body || i >= end) {
          return false;
        }
        return ForEachUsedName(code, shape.carries[i],
                               [&](std::string_view qualifier, std::string_view name, NameUse use) {
                                 return static_cast<size_t>(name.data() - code.data()) >= from &&
                                        !IsOwnName(qualifier, name, own) &&
                                        used(qualifier, name, use);
                               });
      });
}

std::string PassesErlTo(std::string_view text, const ErlReaders& readers) {
  std::string reader;
  if (!readers.Any()) return reader;
  ForEachCallBeforeOnError(text,
                           [&](std::string_view qualifier, std::string_view name, NameUse use) {
                             reader.assign(readers.Reached(qualifier, name, use));
                             return !reader.empty();
                           });
  return reader;
}

RemovedLines RemoveScheme(std::string_view text, std::string_view label,
                          const ErlReaders* readers) {
  RemovalViews views;
  RemoveSchemeLines(text, label, views, readers);
  RemovedLines result;
  result.status = views.status;
  result.detail = views.detail;
  if (views.status != EngineStatus::Rewritten) return result;
  result.lines.reserve(views.lines.size());
  for (std::string_view line : views.lines) result.lines.emplace_back(line);
  return result;
}

std::string UnchangedMessage(EngineStatus status, std::string_view componentName,
                             std::string_view memberName, std::string_view detail) {
  std::string procedure(componentName);
  procedure.append(".").append(memberName);
  std::string message;
  switch (status) {
    case EngineStatus::BlockNotClosed:
      message = "The error handler block of " + procedure + " is not closed before its End line";
      break;
    case EngineStatus::BlockNotOpened:
      message = "The error handler block of " + procedure + " has its closing line " +
                std::string(detail) +
                " but not its opening line: put the opening line back above the block, or take "
                "the block out by hand";
      break;
    case EngineStatus::JumpsIntoBlock:
      message = procedure + " jumps to " + std::string(detail) +
                ", which its error handler block defines and which would go with the block: jump "
                "to a label of the procedure's own instead";
      break;
    case EngineStatus::NumbersPastLimit:
      message = procedure +
                " would need line numbers past 65,529, the last VB6 takes: give the scheme a "
                "smaller first number or step";
      break;
    case EngineStatus::LabelTaken:
      message =
          procedure + " already defines the label " + std::string(detail) + " of the error handler";
      break;
    case EngineStatus::DeclarationsNotClosed:
      message = "The declarations of " + procedure +
                " under #If do not end with #End If before its first statement";
      break;
    case EngineStatus::NoEndLine:
      message = procedure + " has no End line of its own";
      break;
    case EngineStatus::NoDeclaration:
      message = procedure + " does not begin with its declaration";
      break;
    case EngineStatus::LineTooLong:
      message = "A line of " + procedure + " would grow past 1,023 characters";
      break;
    case EngineStatus::ReadsErl:
      message = procedure + " reads its line numbers through Erl";
      break;
    case EngineStatus::OneLine:
      message = procedure + " stands on one line, where no error handler fits";
      break;
    case EngineStatus::CalleeReadsErl:
      message = procedure + " calls " + std::string(detail) +
                ", which reads its caller's line numbers through Erl";
      break;
    case EngineStatus::ReadsCallersErl:
      message = detail.empty()
                    ? procedure +
                          " reads the line numbers of its callers through Erl, which an error "
                          "handler would clear"
                    : procedure + " calls " + std::string(detail) +
                          ", which reads the line numbers of its callers through Erl, and an error "
                          "handler would clear them";
      break;
    case EngineStatus::UnknownScheme:
      message = procedure + " is marked for the scheme \"" + std::string(detail) +
                "\", which the scheme table does not hold: mark it for another scheme, or add that "
                "scheme again";
      break;
    case EngineStatus::SchemeCannotCompile:
      message = procedure + " is marked for the scheme \"" + std::string(detail) +
                "\", whose text cannot compile: correct the scheme in the scheme editor";
      break;
    case EngineStatus::Rewritten:
    case EngineStatus::NoLines:
    case EngineStatus::ModuleMarkerKept:
      return message;
  }
  message.append("; the procedure was left unchanged.");
  return message;
}

std::string MoreUnchangedMessage(EngineStatus status, size_t count) {
  const bool one = count == 1;
  std::string_view reason;
  switch (status) {
    case EngineStatus::BlockNotClosed:
      reason = one ? "its error handler block is not closed before its End line"
                   : "their error handler blocks are not closed before their End lines";
      break;
    case EngineStatus::BlockNotOpened:
      reason = one ? "its error handler block has a closing line but not its opening line"
                   : "their error handler blocks have a closing line but not their opening line";
      break;
    case EngineStatus::JumpsIntoBlock:
      reason = one ? "it jumps to a label that its error handler block defines"
                   : "they jump to labels that their error handler blocks define";
      break;
    case EngineStatus::NumbersPastLimit:
      reason = one ? "it would need line numbers past 65,529"
                   : "they would need line numbers past "
                     "65,529";
      break;
    case EngineStatus::LabelTaken:
      reason = one ? "it already defines the label of the error handler"
                   : "they already define the label of the error handler";
      break;
    case EngineStatus::DeclarationsNotClosed:
      reason = one ? "its declarations under #If do not end with #End If before its first statement"
                   : "their declarations under #If do not end with #End If before their first "
                     "statement";
      break;
    case EngineStatus::NoEndLine:
      reason = one ? "it has no End line of its own" : "they have no End line of their own";
      break;
    case EngineStatus::NoDeclaration:
      reason = one ? "it does not begin with its declaration"
                   : "they do not begin with their declaration";
      break;
    case EngineStatus::LineTooLong:
      reason = one ? "a line of it would grow past 1,023 characters"
                   : "a line of each would grow past 1,023 characters";
      break;
    case EngineStatus::ReadsErl:
      reason = one ? "it reads its line numbers through Erl"
                   : "they read their line numbers through Erl";
      break;
    case EngineStatus::OneLine:
      reason = one ? "it stands on one line, where no error handler fits"
                   : "they stand on one line, where no error handler fits";
      break;
    case EngineStatus::CalleeReadsErl:
      reason = one ? "it calls a procedure that reads its caller's line numbers through Erl"
                   : "they call procedures that read their callers' line numbers through Erl";
      break;
    case EngineStatus::ReadsCallersErl:
      reason = one ? "it reads the line numbers of its callers through Erl, which an error handler "
                     "would clear"
                   : "they read the line numbers of their callers through Erl, which an error "
                     "handler would clear";
      break;
    case EngineStatus::UnknownScheme:
      reason = one ? "it is marked for a scheme that the scheme table does not hold"
                   : "they are marked for schemes that the scheme table does not hold";
      break;
    case EngineStatus::SchemeCannotCompile:
      reason = one ? "it is marked for a scheme whose text cannot compile"
                   : "they are marked for schemes whose text cannot compile";
      break;
    case EngineStatus::ModuleMarkerKept:
      return std::to_string(count) + (one ? " more module" : " more modules") +
             " kept the scheme that its marker line names, in place of the default scheme.";
    case EngineStatus::Rewritten:
    case EngineStatus::NoLines:
      return {};
  }
  return std::to_string(count) + (one ? " more procedure was" : " more procedures were") +
         " left unchanged because " + std::string(reason) + ".";
}

}  // namespace brevanto::errorschemes

namespace brevanto::mInsertErrorHandlerCode {

errorschemes::RemovedText RemoveErrorHandlerScheme(std::string_view text, std::string_view label,
                                                   const errorschemes::ErlReaders* readers) {
  errorschemes::RemovedText result;
  TracedProc proc("mInsertErrorHandlerCode", "RemoveErrorHandlerScheme");
  proc.Run([&] {
    // The lines stay views into the procedure's text until they are joined.
    errorschemes::RemovalViews& views = errorschemes::ThreadRemovalViews();
    errorschemes::RemoveSchemeLines(text, label, views, readers);
    result.status = views.status;
    result.detail = views.detail;
    if (views.status == errorschemes::EngineStatus::Rewritten) {
      result.text = errorschemes::JoinLines(views.lines);
    }
  });
  return result;
}

}  // namespace brevanto::mInsertErrorHandlerCode
