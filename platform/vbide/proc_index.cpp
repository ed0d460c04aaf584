// The procedure index of a code module: where each procedure starts, is declared and ends,
// found by name and by line, and read again after edits only where they changed the lines.
#include <algorithm>
#include <bit>

#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_module_words.h"

namespace vbide {

namespace {

namespace code = vb::code;
using namespace code_module_words;

using DeclKind = CodeModule::DeclKind;

DeclKind DeclKindOf(code::ProcKind kind) {
  switch (kind) {
    case code::ProcKind::Sub:
      return DeclKind::Sub;
    case code::ProcKind::Function:
      return DeclKind::Function;
    case code::ProcKind::PropertyGet:
      return DeclKind::Get;
    case code::ProcKind::PropertyLet:
      return DeclKind::Let;
    case code::ProcKind::PropertySet:
      return DeclKind::Set;
    default:
      return DeclKind::Other;
  }
}

// Blank lines and comments are not statements: they go with the procedure below them.
bool IsCommentOrBlank(std::string_view line) {
  code::Scanner scanner(line);
  code::Token first;
  return !scanner.Next(first) || first.kind == code::TokenKind::Comment;
}

}  // namespace

vbext_ProcKind ProcKindOf(vb::code::ProcKind kind) {
  switch (kind) {
    case vb::code::ProcKind::PropertyGet:
      return vbext_pk_Get;
    case vb::code::ProcKind::PropertyLet:
      return vbext_pk_Let;
    case vb::code::ProcKind::PropertySet:
      return vbext_pk_Set;
    default:
      return vbext_pk_Proc;
  }
}

bool ParseProcHeader(std::string_view logicalLine, std::string& name, vbext_ProcKind& kind) {
  code::ProcDeclaration d;
  if (!code::ReadProcDeclaration(logicalLine, d)) return false;
  name.assign(d.name);
  kind = ProcKindOf(d.kind);
  return true;
}

bool IsProcEnd(std::string_view logicalLine) {
  return code::ReadProcEnd(logicalLine) != code::ProcKind::None;
}

int32_t CodeModule::CountOfDeclarationLines() const {
  if (mIndex.valid) return GetIndex().declarationLines;
  // A module whose procedures no one has asked for yet (a run that formats or stores it whole)
  // has only its declarations read: up to its first procedure's declaration, as the index reads
  // them, the rest left for the index if it is ever needed.
  int32_t lastStatement = 0;
  bool procedure = false;
  std::string joined;
  code::ProcDeclaration d;
  code::ProcReader reader;
  ForEachLogicalLine(mLines, 0, mLines.size(), joined,
                     [&](size_t, size_t last, std::string_view text) {
                       if (reader.Read(text, d) == code::ProcLine::Declaration) {
                         procedure = true;
                         return false;
                       }
                       if (!IsCommentOrBlank(text)) lastStatement = static_cast<int32_t>(last) + 1;
                       return true;
                     });
  return procedure ? lastStatement : CountOfLines();
}

std::string CodeModule::ProcOfLine(int32_t line, vbext_ProcKind& kind) const {
  // An empty module still shows line 1, where the caret stands: it lies in the declarations.
  CheckLine(line, std::max(CountOfLines(), 1));
  const auto& index = GetIndex();
  size_t next = index.FirstStartingAfter(line);
  kind = vbext_pk_Proc;
  if (next == 0) return {};
  const auto& proc = index.procs[index.MainOf(next - 1)];
  kind = static_cast<vbext_ProcKind>(proc.kind);
  return std::string(index.NameOf(proc));
}

CodeModule::Index::Lines CodeModule::FindProc(std::string_view procName, vbext_ProcKind kind,
                                              int32_t copy, size_t* at) const {
  const auto& index = GetIndex();
  size_t i = index.procs.size();
  if (copy == 0) {
    i = index.Find(procName, kind);
  } else if (copy > 0) {
    std::vector<size_t> found;
    index.FindAll(procName, kind, found);
    if (static_cast<size_t>(copy) < found.size()) i = found[static_cast<size_t>(copy)];
  }
  if (i == index.procs.size())
    vb::Raise(vb::err::kSubOrFunctionNotDefined, {}, std::string(kSource));
  if (at) *at = i;
  return index.At(i);
}

int32_t CodeModule::ProcStartLine(std::string_view procName, vbext_ProcKind kind,
                                  int32_t copy) const {
  return FindProc(procName, kind, copy).start;
}

int32_t CodeModule::ProcBodyLine(std::string_view procName, vbext_ProcKind kind,
                                 int32_t copy) const {
  return FindProc(procName, kind, copy).body;
}

int32_t CodeModule::ProcCopies(std::string_view procName, vbext_ProcKind kind) const {
  const auto& index = GetIndex();
  int32_t copies = 0;
  index.ForEachNamed(procName, kind, [&](size_t k) { copies += index.procs[k].copy ? 0 : 1; });
  return copies;
}

int32_t CodeModule::ProcCountLines(std::string_view procName, vbext_ProcKind kind,
                                   int32_t copy) const {
  size_t at = 0;
  auto proc = FindProc(procName, kind, copy, &at);
  const auto& index = GetIndex();
  const size_t after = index.NextAfter(at);
  int32_t next = after < index.procs.size() ? index.At(after).start : CountOfLines() + 1;
  return next - proc.start;
}

int32_t CodeModule::Index::ShiftOf(size_t i) const {
  int32_t sum = 0;
  for (size_t k = i + 1; k > 0; k -= k & (~k + 1)) sum += shifts[k];
  return sum;
}

void CodeModule::Index::ShiftFrom(size_t i, int32_t delta) {
  for (size_t k = i + 1; k < shifts.size(); k += k & (~k + 1)) shifts[k] += delta;
}

CodeModule::Index::Lines CodeModule::Index::At(size_t i) const {
  const Proc& p = procs[i];
  const int32_t d = ShiftOf(i);
  return {p.start + d, p.body + d, p.headerEnd + d, p.end + d};
}

void CodeModule::Index::IndexNames() {
  lastFound = SIZE_MAX;
  size_t slots = 16;
  while (slots * 2 < procs.size() * 3) slots *= 2;
  byName.assign(slots, 0);
  const size_t mask = slots - 1;
  for (size_t k = 0; k < procs.size(); ++k) {
    size_t s = procs[k].hash & mask;
    while (byName[s] != 0) s = (s + 1) & mask;
    byName[s] = static_cast<uint32_t>(k + 1);
  }
}

template <typename F>
void CodeModule::Index::ForEachNamed(std::string_view name, vbext_ProcKind kind, F&& f) const {
  const uint32_t hash = FoldedHash(name);
  const size_t mask = byName.size() - 1;
  // Every procedure of that name lies between the hash's slot and the next free one.
  for (size_t s = hash & mask; byName[s] != 0; s = (s + 1) & mask) {
    const size_t k = byName[s] - 1;
    const Proc& p = procs[k];
    if (p.hash == hash && p.kind == kind && SameName(NameOf(p), name)) f(k);
  }
}

size_t CodeModule::Index::Find(std::string_view name, vbext_ProcKind kind) const {
  if (lastFound < procs.size() && kind == lastKind && name == lastName) return lastFound;
  size_t found = procs.size();
  ForEachNamed(name, kind, [&](size_t k) { found = std::min(found, k); });
  if (found < procs.size()) {
    lastName.assign(name);
    lastKind = kind;
    lastFound = found;
  }
  return found;
}

void CodeModule::Index::FindAll(std::string_view name, vbext_ProcKind kind,
                                std::vector<size_t>& found) const {
  found.clear();
  ForEachNamed(name, kind, [&](size_t k) {
    if (!procs[k].copy) found.push_back(k);
  });
  std::sort(found.begin(), found.end());
}

// A descent of the Fenwick tree: a step that keeps `holds` true adds the step's node to the
// shift, so each procedure looked at costs no sum of its own.
template <typename Holds>
size_t CodeModule::Index::CountWhile(Holds&& holds) const {
  const size_t n = procs.size();
  size_t count = 0;
  int32_t shift = 0;
  for (size_t step = std::bit_floor(n); step > 0; step >>= 1) {
    const size_t next = count + step;
    if (next <= n && holds(procs[next - 1], shift + shifts[next])) {
      count = next;
      shift += shifts[next];
    }
  }
  return count;
}

size_t CodeModule::Index::FirstStartingAfter(int32_t line) const {
  return CountWhile([line](const Proc& p, int32_t shift) { return p.start + shift <= line; });
}

size_t CodeModule::Index::FirstEndingAtOrAfter(int32_t line) const {
  return CountWhile([line](const Proc& p, int32_t shift) { return p.end + shift < line; });
}

size_t CodeModule::Index::MainOf(size_t i) const {
  while (i > 0 && procs[i].copy) --i;
  return i;
}

size_t CodeModule::Index::NextAfter(size_t i) const {
  ++i;
  while (i < procs.size() && procs[i].copy) ++i;
  return i;
}

const CodeModule::Index& CodeModule::GetIndex() const {
  if (!mIndex.valid) {
    // Read from the top: every line is new.
    mIndex.procs.clear();
    mIndex.names.clear();
    mIndex.heldNames = 0;
    mIndex.shifts.assign(1, 0);
    mIndex.IndexNames();
    mIndex.edited = true;
    mIndex.first = 1;
    mIndex.oldLast = 0;
    mIndex.last = CountOfLines();
    mIndex.valid = true;
  }
  if (mIndex.edited) Reread();
  return mIndex;
}

// Reads the edited lines again, from the end of the last procedure before them (a line
// between) up to the first declaration after them that is read as it was before the edits:
// from there on, every procedure is as it was, moved by the count of lines the edits added.
void CodeModule::Reread() const {
  auto& x = mIndex;
  x.edited = false;
  x.lastFound = SIZE_MAX;
  const int32_t delta = x.last - x.oldLast;
  const auto n = static_cast<size_t>(CountOfLines());
  auto& procs = x.procs;

  // A procedure that ends before the line above the edits stays; one that a tight declaration
  // closed is read again with it, and so is one whose declaration copies are read again.
  size_t keep = x.FirstEndingAtOrAfter(x.first - 1);
  while (keep > 0 && keep < procs.size() && (procs[keep].tight || procs[keep].copy)) --keep;
  const int32_t from = keep > 0 ? x.At(keep - 1).end + 1 : 1;
  const int32_t keptEnd = keep > 0 ? x.At(keep - 1).end : 0;

  std::vector<Proc> fresh;
  int32_t lastStatement = 0;  // last line of the last statement before the first procedure
  bool inProc = false;
  // An #Else or #ElseIf stands between the open procedure's last declaration and here: a
  // declaration of the same name and kind is a copy of it for the other branch.
  bool afterElse = false;
  // The open procedure stands whole on its declaration's line: what follows under #Else is a
  // procedure of its own, not a copy of that declaration.
  bool openOnOneLine = false;
  // The open procedure and the copies of its declaration end together.
  auto closeOpen = [&fresh](int32_t end) {
    for (size_t k = fresh.size(); k-- > 0;) {
      fresh[k].end = end;
      if (!fresh[k].copy) break;
    }
  };
  size_t next = keep;            // the old procedure that a declaration may meet again
  size_t resync = procs.size();  // the first old procedure kept after the fresh ones
  std::string joined;
  code::ProcDeclaration d;
  // The reading starts outside every procedure, Type and Enum: after a procedure's End, or at the
  // module's first line.
  code::ProcReader reader;
  ForEachLogicalLine(
      mLines, static_cast<size_t>(from - 1), n, joined,
      [&](size_t first, size_t last, std::string_view text) {
        const auto firstLine = static_cast<int32_t>(first) + 1;
        const auto lastLine = static_cast<int32_t>(last) + 1;
        // Most lines are statements inside a procedure: their first character after the
        // indentation, found once, turns them away.
        const std::string_view statement = code::TrimLeft(text);
        const code::ProcLine what = reader.Read(statement, d);
        if (what == code::ProcLine::Declaration) {
          const vbext_ProcKind kind = ProcKindOf(d.kind);
          const bool copy = inProc && afterElse && !openOnOneLine && !fresh.empty() &&
                            fresh.back().kind == kind && SameName(x.NameOf(fresh.back()), d.name);
          afterElse = false;
          openOnOneLine =
              !copy && text.find(':') != std::string_view::npos && code::EndsProcedure(text);
          // A declaration inside an unclosed procedure closes it where the new one begins,
          // unless it is a copy of the open one's.
          int32_t start;
          if (keep == 0 && fresh.empty())
            start = lastStatement + 1;
          else if (inProc)
            start = firstLine;
          else
            start = (fresh.empty() ? keptEnd : fresh.back().end) + 1;
          if (inProc && !copy) closeOpen(firstLine - 1);
          // A procedure read again under the name it had keeps that name's hash.
          const size_t old = keep + fresh.size();
          const bool sameName = old < procs.size() && x.NameOf(procs[old]) == d.name;
          Proc p{sameName ? procs[old].nameAt : x.AddName(d.name),
                 static_cast<uint32_t>(d.name.size()),
                 sameName ? procs[old].hash : FoldedHash(d.name),
                 start,
                 firstLine,
                 lastLine,
                 static_cast<int32_t>(n),
                 static_cast<uint8_t>(kind),
                 DeclKindOf(d.kind),
                 inProc && !copy,
                 copy};
          // Where the open procedure ends depends on the lines after a copy: the reading goes
          // on to its End.
          if (firstLine > x.last && !copy) {
            while (next < procs.size() && procs[next].body + x.ShiftOf(next) + delta < firstLine)
              ++next;
            if (next < procs.size() && x.SameAs(next, p, delta)) {
              resync = next;
              return false;
            }
          }
          fresh.push_back(std::move(p));
          inProc = true;
        } else if (inProc) {
          if (what == code::ProcLine::End) {
            closeOpen(lastLine);
            inProc = false;
          } else if (!statement.empty() && statement[0] == '#') {
            const code::Directive directive = code::ReadDirective(statement);
            if (directive == code::Directive::Else || directive == code::Directive::ElseIf)
              afterElse = true;
          }
        } else if (keep == 0 && fresh.empty() && !IsCommentOrBlank(text)) {
          lastStatement = lastLine;
        }
        return true;
      });

  if (keep == 0) {
    const bool none = fresh.empty() && resync == procs.size();
    x.declarationLines = none ? static_cast<int32_t>(n) : lastStatement;
  }
  bool sameNames = fresh.size() == resync - keep;
  for (size_t k = 0; sameNames && k < fresh.size(); ++k)
    sameNames = procs[keep + k].hash == fresh[k].hash &&
                SameName(x.NameOf(procs[keep + k]), x.NameOf(fresh[k]));
  if (sameNames) {
    // The procedures keep their places in the list: only their lines change.
    for (size_t k = 0; k < fresh.size(); ++k) {
      const int32_t shift = x.ShiftOf(keep + k);
      Proc& p = fresh[k];
      p.start -= shift;
      p.body -= shift;
      p.headerEnd -= shift;
      p.end -= shift;
      x.heldNames = x.heldNames + p.nameSize - procs[keep + k].nameSize;
      procs[keep + k] = std::move(p);
    }
    if (resync < procs.size() && delta != 0) x.ShiftFrom(resync, delta);
    x.DropOldNames();
    return;
  }
  for (size_t i = keep; i < resync; ++i) x.heldNames -= procs[i].nameSize;
  for (const Proc& p : fresh) x.heldNames += p.nameSize;
  std::vector<Proc> all;
  all.reserve(keep + fresh.size() + (procs.size() - resync));
  // The procedures kept move by their shifts, those after the fresh ones by the edits too.
  auto moved = [&](size_t i, int32_t by) {
    Proc p = std::move(procs[i]);
    const int32_t d = x.ShiftOf(i) + by;
    p.start += d;
    p.body += d;
    p.headerEnd += d;
    p.end += d;
    return p;
  };
  for (size_t i = 0; i < keep; ++i) all.push_back(moved(i, 0));
  for (auto& p : fresh) all.push_back(std::move(p));
  for (size_t i = resync; i < procs.size(); ++i) all.push_back(moved(i, delta));
  procs = std::move(all);
  x.shifts.assign(procs.size() + 1, 0);
  x.IndexNames();
  x.DropOldNames();
}

uint32_t CodeModule::Index::AddName(std::string_view name) {
  const size_t at = names.size();
  // The names count in 32 bits, as the module's text does.
  if (at + name.size() > UINT32_MAX) vb::Raise(vb::err::kOutOfMemory, {}, std::string(kSource));
  names.append(name);
  return static_cast<uint32_t>(at);
}

void CodeModule::Index::DropOldNames() {
  // A few kilobytes of old names are not worth writing the others again for.
  if (names.size() <= 2 * heldNames + 4096) return;
  std::string kept;
  kept.reserve(heldNames);
  for (Proc& p : procs) {
    const auto at = static_cast<uint32_t>(kept.size());
    kept.append(NameOf(p));
    p.nameAt = at;
  }
  names = std::move(kept);
}

bool CodeModule::Index::SameAs(size_t i, const Proc& p, int32_t delta) const {
  const Proc& o = procs[i];
  const int32_t d = ShiftOf(i) + delta;
  return o.body + d == p.body && o.start + d == p.start && o.headerEnd + d == p.headerEnd &&
         o.tight == p.tight && o.copy == p.copy && o.declKind == p.declKind && o.hash == p.hash &&
         NameOf(o) == NameOf(p);
}

void CodeModule::SettleIndex(int32_t line, int32_t deleted) const {
  const auto& x = mIndex;
  if (!x.valid || !x.edited) return;
  // A few lines between the two cost less to read again than a second region's start and end.
  constexpr int32_t kNear = 16;
  if (line > x.last + kNear || line + deleted - 1 < x.first - kNear) Reread();
}

// Lines [line, line + inserted) now stand where [line, line + deleted) stood: they join the
// lines to read again at the next question.
void CodeModule::Edited(int32_t line, int32_t deleted, int32_t inserted) {
  auto& x = mIndex;
  if (!x.valid) return;
  const int32_t lastBefore = line + deleted - 1;  // in the numbering before this edit
  if (!x.edited) {
    x.edited = true;
    x.first = line;
    x.oldLast = lastBefore;
    x.last = lastBefore;
  } else {
    // One region holds both edits; the lines between them are read again too.
    if (lastBefore > x.last) {
      x.oldLast = lastBefore - (x.last - x.oldLast);
      x.last = lastBefore;
    }
    x.first = std::min(x.first, line);
  }
  x.last += inserted - deleted;
}

}  // namespace vbide
