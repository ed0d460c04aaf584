#include "platform/vbide/code_module.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/system/memory.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/collection.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"

namespace vbide {

namespace {

namespace code = vb::code;

constexpr std::string_view kSource = "CodeModule";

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

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldName(std::string_view name) {
  if (!vb::utf8::IsAscii(name)) return vb::FoldCase(name);
  std::string key(name);
  for (auto& c : key) c = LowerAscii(c);
  return key;
}

// FNV-1a over the folded name; an ASCII name folds byte by byte, without a copy.
uint32_t FoldedHash(std::string_view name) {
  uint32_t h = 2166136261u;
  auto mix = [&h](char c) { h = (h ^ static_cast<unsigned char>(c)) * 16777619u; };
  if (vb::utf8::IsAscii(name)) {
    for (char c : name) mix(LowerAscii(c));
  } else {
    for (char c : FoldName(name)) mix(c);
  }
  return h;
}

// Names as VB compares them; most names are asked for as they were written.
bool SameName(std::string_view a, std::string_view b) {
  return a == b || vb::EqualsNoCase(a, b);
}

void CheckLine(int32_t line, int32_t last) {
  if (line < 1 || line > last) vb::Raise(vb::err::kSubscriptOutOfRange, {}, std::string(kSource));
}

// The member an attribute line belongs to: "Attribute Name.VB_UserMemId = 0" gives "Name".
std::string_view AttributeMember(std::string_view hiddenLine) {
  code::Scanner scanner(hiddenLine);
  code::Token word, name, dot;
  if (!scanner.Next(word) || !code::IsKeyword(word.text, "Attribute")) return {};
  if (!scanner.Next(name) || !scanner.Next(dot) || dot.text != ".") return {};
  if (name.kind == code::TokenKind::Bracket) return name.text.substr(1, name.text.size() - 2);
  return name.kind == code::TokenKind::Name ? name.text : std::string_view{};
}

// The names one statement of the declarations section declares: the variables of Dim, Public,
// Private, Global and Static, the constants of Const, an Event's or a Declare's name.
template <typename Sink>
void DeclaredNames(const std::vector<code::Token>& ts, Sink& sink) {
  size_t i = 0;
  auto word = [&](std::string_view keyword) {
    return i < ts.size() && ts[i].kind == code::TokenKind::Name &&
           code::IsKeyword(ts[i].text, keyword);
  };
  auto name = [&] {
    return i < ts.size() &&
           (ts[i].kind == code::TokenKind::Name || ts[i].kind == code::TokenKind::Bracket);
  };
  bool scoped = false;
  while (word("Public") || word("Private") || word("Global") || word("Dim") || word("Friend") ||
         word("Static")) {
    ++i;
    scoped = true;
  }
  if (word("Event") || word("Declare")) {
    ++i;
    if (word("Sub") || word("Function")) ++i;
    if (name()) sink(code::BareName(ts[i]));
    return;
  }
  if (word("Const")) {
    ++i;
  } else if (!scoped || word("Type") || word("Enum") || word("Sub") || word("Function") ||
             word("Property")) {
    return;
  }
  // A list of names; a comma outside parentheses starts the next one.
  while (i < ts.size()) {
    if (word("WithEvents")) ++i;
    if (name()) sink(code::BareName(ts[i]));
    int depth = 0;
    for (; i < ts.size(); ++i) {
      const auto& text = ts[i].text;
      if (text == "(") ++depth;
      if (text == ")") --depth;
      if (text == "," && depth == 0) break;
    }
    ++i;
  }
}

template <typename Sink>
void ForEachDeclaredName(std::string_view line, Sink&& sink) {
  std::vector<code::Token> tokens;
  code::Scanner scanner(line);
  code::Token t;
  while (scanner.Next(t)) {
    if (t.kind == code::TokenKind::Comment) break;
    if (t.kind == code::TokenKind::Separator) {
      DeclaredNames(tokens, sink);
      tokens.clear();
    } else {
      tokens.push_back(t);
    }
  }
  DeclaredNames(tokens, sink);
}

// Calls visit(first, last, text) for each logical line of lines [begin, n), with its 0-based
// first and last physical lines: a line continued with " _" is joined with the lines it goes on
// in. Stops when visit returns false.
template <typename Lines, typename Visit>
void ForEachLogicalLine(const Lines& lines, size_t begin, size_t n, std::string& joined,
                        Visit&& visit) {
  for (size_t i = begin; i < n; ++i) {
    const size_t first = i;
    std::string_view text = lines[i].text;
    if (code::IsContinued(text) && i + 1 < n) {
      joined.assign(code::WithoutContinuation(text));
      while (true) {
        std::string_view part = lines[++i].text;
        if (code::IsContinued(part) && i + 1 < n) {
          joined += code::WithoutContinuation(part);
        } else {
          joined += part;
          break;
        }
      }
      text = joined;
    }
    if (!visit(first, i, text)) return;
  }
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

CodeModule::CodeModule(VBComponent* parent) : mParent(parent) {}

CodeModule::Break CodeModule::BreakOf(std::string_view eol) {
  if (eol == "\r\n") return Break::CrLf;
  if (eol == "\n") return Break::Lf;
  if (eol == "\r") return Break::Cr;
  return Break::None;
}

std::string_view CodeModule::TextOf(Break eol) {
  switch (eol) {
    case Break::CrLf:
      return "\r\n";
    case Break::Lf:
      return "\n";
    case Break::Cr:
      return "\r";
    default:
      return {};
  }
}

std::string CodeModule::Name() const {
  return mParent ? mParent->Name() : std::string();
}

std::shared_ptr<VBComponent> CodeModule::Parent() const {
  return mParent ? mParent->shared_from_this() : nullptr;
}

std::shared_ptr<CodePane> CodeModule::CodePane() {
  if (!mPane) mPane = std::make_shared<vbide::CodePane>(this);
  return mPane;
}

int32_t CodeModule::CountOfDeclarationLines() const {
  return GetIndex().declarationLines;
}

std::string CodeModule::Lines(int32_t startLine, int32_t count) const {
  if (count < 0) vb::Raise(vb::err::kInvalidProcedureCall, {}, std::string(kSource));
  CheckLine(startLine, CountOfLines() + 1);
  size_t first = static_cast<size_t>(startLine - 1);
  size_t last = std::min(mLines.size(), first + static_cast<size_t>(count));
  if (first >= last) return {};
  size_t total = 0;
  for (size_t i = first; i < last; ++i) total += mLines[i].text.size() + 2;
  std::string out(total - 2, '\0');
  char* to = out.data();
  for (size_t i = first; i < last; ++i) {
    if (i > first) {
      std::memcpy(to, "\r\n", 2);
      to += 2;
    }
    const std::string_view text = mLines[i].text;
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to += text.size();
  }
  return out;
}

void CodeModule::InsertLines(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines() + 1);
  BeforeChange();
  const auto at = static_cast<size_t>(line - 1);
  // A file without a final line break keeps ending without one when lines are added at its end.
  const bool unbrokenEnd =
      at == mLines.size() && (at > 0 ? mLines[at - 1].eol == Break::None : mEmptiedUnbroken);
  const size_t count = mLines.Insert(at, text, mNewBreak);
  if (unbrokenEnd) {
    if (at > 0) mLines.SetEol(at - 1, mNewBreak);
    mLines.SetEol(mLines.size() - 1, Break::None);
  }
  Edited(line, 0, static_cast<int32_t>(count));
  Changed();
}

void CodeModule::DeleteLines(int32_t startLine, int32_t count) {
  if (count < 0) vb::Raise(vb::err::kInvalidProcedureCall, {}, std::string(kSource));
  CheckLine(startLine, CountOfLines());
  if (count == 0) return;
  CheckLine(startLine + count - 1, CountOfLines());
  BeforeChange();
  for (auto i = static_cast<size_t>(startLine - 1); i < static_cast<size_t>(startLine - 1 + count);
       ++i)
    if (mLines.HasHidden(i)) mOrphanHidden.push_back(mLines.TakeHidden(i));
  // Lines taken from the end of a file without a final line break leave it ending without one.
  const bool unbrokenEnd = static_cast<size_t>(startLine - 1 + count) == mLines.size() &&
                           mLines[mLines.size() - 1].eol == Break::None;
  mLines.Erase(static_cast<size_t>(startLine - 1), static_cast<size_t>(count));
  if (unbrokenEnd && startLine > 1) mLines.SetEol(static_cast<size_t>(startLine - 2), Break::None);
  // The lines that take the place of all of them end without one too.
  if (unbrokenEnd && startLine == 1) mEmptiedUnbroken = true;
  Edited(startLine, count, 0);
  Changed();
}

void CodeModule::ReplaceLine(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines());
  BeforeChange();
  NameEdit nameEdit;
  const bool renamed = DeclarationRenamed(line, text, nameEdit);
  const auto at = static_cast<size_t>(line - 1);
  const Break eol = mLines[at].eol;
  auto hidden = mLines.TakeHidden(at);
  // Attribute lines go back after their declaration, wherever the new text puts it.
  if (hidden && hidden->anchor.kind != DeclKind::Other) mOrphanHidden.push_back(std::move(hidden));
  mLines.Erase(at, 1);
  const size_t count = mLines.Insert(at, text, mNewBreak);
  // The old line's break (and attribute lines of no known declaration) go with the last of the
  // new lines.
  mLines.SetEol(at + count - 1, eol);
  mLines.SetHidden(at + count - 1, std::move(hidden));
  Edited(line, 1, static_cast<int32_t>(count));
  if (renamed) FollowRename(nameEdit);
  Changed();
}

// As in the IDE's editor, a member whose name is typed over in its declaration stays the same
// member: its attributes stay with it and take the new name. Only a line that declared a
// procedure and declares one of the same kind under another name is such an edit.
bool CodeModule::DeclarationRenamed(int32_t line, std::string_view text, NameEdit& edit) const {
  if (mLines.Blocks().empty() && mOrphanHidden.empty()) return false;
  code::ProcDeclaration before, after;
  if (!code::ReadProcDeclaration(mLines[static_cast<size_t>(line - 1)].text, before)) return false;
  const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  if (!code::ReadProcDeclaration(first, after) || after.kind != before.kind) return false;
  edit.oldKey = FoldName(before.name);
  edit.newKey = FoldName(after.name);
  if (edit.oldKey == edit.newKey) return false;
  const Index& index = GetIndex();
  const uint32_t oldHash = FoldedHash(before.name);
  for (size_t k = 0; k < index.procs.size(); ++k) {
    const Proc& p = index.procs[k];
    if (p.hash != oldHash || index.At(k).body != line || FoldName(index.NameOf(p)) != edit.oldKey)
      continue;
    edit.kind = p.declKind;
    edit.newName = std::string(after.name);
    // Copies of one declaration (under #If and #Else) are told apart by their order.
    for (size_t j = 0; j < k; ++j) {
      const Proc& q = index.procs[j];
      if (q.declKind != p.declKind) continue;
      const std::string key = FoldName(index.NameOf(q));
      if (key == edit.oldKey) ++edit.oldOccurrence;
      if (key == edit.newKey) ++edit.newOccurrence;
    }
    return true;
  }
  return false;
}

void CodeModule::FollowRename(const NameEdit& edit) {
  auto follow = [&](Attributes& block) {
    Anchor& anchor = block.anchor;
    if (anchor.kind != edit.kind) return;
    if (anchor.key == edit.newKey && anchor.occurrence >= edit.newOccurrence) {
      ++anchor.occurrence;
    } else if (anchor.key == edit.oldKey && anchor.occurrence > edit.oldOccurrence) {
      --anchor.occurrence;
    } else if (anchor.key == edit.oldKey && anchor.occurrence == edit.oldOccurrence) {
      anchor.key = edit.newKey;
      anchor.occurrence = edit.newOccurrence;
      // Each line names the member; the rest of it stays as it was.
      std::string text;
      text.reserve(block.text.size());
      code::FileLines lines(block.text);
      std::string_view line, eol;
      while (lines.Next(line, eol)) {
        const std::string_view member = AttributeMember(line);
        if (!member.empty() && FoldName(member) == edit.oldKey) {
          const size_t at = static_cast<size_t>(member.data() - line.data());
          text.append(line.substr(0, at))
              .append(edit.newName)
              .append(line.substr(at + member.size()));
        } else {
          text.append(line);
        }
        text.append(eol);
      }
      block.text = std::move(text);
    }
  };
  for (const auto& block : mLines.Blocks())
    if (block) follow(*block);
  for (const auto& block : mOrphanHidden) follow(*block);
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
  ForEachLogicalLine(
      mLines, static_cast<size_t>(from - 1), n, joined,
      [&](size_t first, size_t last, std::string_view text) {
        const auto firstLine = static_cast<int32_t>(first) + 1;
        const auto lastLine = static_cast<int32_t>(last) + 1;
        const code::ProcLine what = code::ReadProcLine(text, d);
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
          } else if (!text.empty() && (text[0] == '#' || code::IsBlank(text[0]))) {
            const code::Directive directive = code::ReadDirective(text);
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

void CodeModule::BeforeChange() {
  if (mParent) mParent->CheckUnlocked();
  if (!mAnchored) AnchorAttributes();
}

template <typename Visit>
void CodeModule::ForEachDeclaration(bool members, const std::vector<uint32_t>& wanted,
                                    Visit&& visit) const {
  const auto& index = GetIndex();
  // Occurrences count per member, so the other members' declarations can be passed over.
  auto isWanted = [&wanted](uint32_t hash) {
    return std::binary_search(wanted.begin(), wanted.end(), hash);
  };
  std::map<std::pair<DeclKind, std::string>, int32_t> seen;  // occurrences so far
  Anchor anchor;
  if (members) {
    anchor.kind = DeclKind::Member;
    std::string joined;
    ForEachLogicalLine(mLines, 0, static_cast<size_t>(index.declarationLines), joined,
                       [&](size_t, size_t last, std::string_view text) {
                         ForEachDeclaredName(text, [&](std::string_view name) {
                           if (!isWanted(FoldedHash(name))) return;
                           anchor.key = FoldName(name);
                           anchor.occurrence = seen[{DeclKind::Member, anchor.key}]++;
                           visit(anchor, static_cast<int32_t>(last) + 1);
                         });
                         return true;
                       });
  }
  for (size_t k = 0; k < index.procs.size(); ++k) {
    const auto& p = index.procs[k];
    if (!isWanted(p.hash)) continue;
    anchor.kind = p.declKind;
    anchor.key = FoldName(index.NameOf(p));
    anchor.occurrence = seen[{p.declKind, anchor.key}]++;
    visit(anchor, p.headerEnd + index.ShiftOf(k));
  }
}

void CodeModule::AnchorAttributes() {
  mAnchored = true;
  const auto& index = GetIndex();
  bool members = false;
  std::vector<uint32_t> wanted;
  for (size_t i = 0; i < mLines.size(); ++i) {
    Attributes* hidden = mLines.HiddenOf(i);
    if (!hidden) continue;
    std::string_view text = hidden->text;
    hidden->anchor = {DeclKind::Other,
                      FoldName(AttributeMember(text.substr(0, text.find_first_of("\r\n")))), 0};
    wanted.push_back(FoldedHash(hidden->anchor.key));
    members = members || static_cast<int32_t>(i) < index.declarationLines;
  }
  std::sort(wanted.begin(), wanted.end());
  ForEachDeclaration(members, wanted, [&](const Anchor& anchor, int32_t line) {
    Attributes* hidden = mLines.HiddenOf(static_cast<size_t>(line - 1));
    if (!hidden || hidden->anchor.kind != DeclKind::Other) return;
    // A statement may declare several members: the block is the one of the member it names.
    if (anchor.kind == DeclKind::Member && anchor.key != hidden->anchor.key) return;
    hidden->anchor = anchor;
  });
}

void CodeModule::Changed() {
  mDirty = true;
  if (mPane) mPane->LinesChanged();
}

void CodeModule::Load(CodeText code) {
  mNewEol = "\r\n";
  mNewBreak = Break::CrLf;
  for (const auto& line : code.lines)
    if (line.Eol() != Break::None) {
      mNewEol = TextOf(line.Eol());
      mNewBreak = line.Eol();
      break;
    }
  mAnchored = code.hidden.empty();
  mEmptiedUnbroken = false;
  mLines.Assign(std::move(code));
  mOrphanHidden.clear();
  mIndex.valid = false;
  mDirty = false;
  if (mPane) mPane->LinesChanged();
}

std::string CodeModule::Serialize(std::string_view defaultEol) const {
  std::string out;
  SerializeTo(out, defaultEol);
  return out;
}

void CodeModule::SerializeTo(std::string& out, std::string_view defaultEol) const {
  // Attribute lines whose line was deleted or rewritten go back after their declaration: the
  // same member, kind and occurrence, or for a block of no known declaration the first
  // declaration of its member. Blocks whose declaration is gone go with it.
  std::vector<std::pair<size_t, const Attributes*>> placed;  // after which line (0-based)
  if (!mOrphanHidden.empty()) {
    std::unordered_map<std::string, std::vector<const Attributes*>> waiting;
    bool members = false;
    std::vector<uint32_t> wanted;
    for (const auto& block : mOrphanHidden) {
      waiting[block->anchor.key].push_back(block.get());
      wanted.push_back(FoldedHash(block->anchor.key));
      members = members || block->anchor.kind == DeclKind::Member;
    }
    std::sort(wanted.begin(), wanted.end());
    ForEachDeclaration(members, wanted, [&](const Anchor& anchor, int32_t line) {
      auto it = waiting.find(anchor.key);
      if (it == waiting.end()) return;
      for (auto& block : it->second) {
        if (block == nullptr) continue;
        const Anchor& want = block->anchor;
        if (want.kind == DeclKind::Other ||
            (want.kind == anchor.kind && want.occurrence == anchor.occurrence)) {
          placed.emplace_back(static_cast<size_t>(line - 1), block);
          block = nullptr;
        }
      }
    });
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // Room for every line with the longest break, and for each placed block between two breaks;
  // the text is written in place and the string cut to it. The room is not filled first: every
  // byte of it that stays is written.
  const size_t count = mLines.size();
  size_t room = mLines.TextBytesBound() + 2 * count;
  for (const auto& p : placed) room += p.second->text.size() + 2 * defaultEol.size();
  const size_t start = out.size();
  sys::GrowForOverwrite(out, start + room);
  char* to = out.data() + start;
  auto put = [&to](std::string_view piece) {
    if (piece.empty()) return;
    std::memcpy(to, piece.data(), piece.size());
    to += piece.size();
  };
  auto atLineStart = [&] { return to != out.data() + start && (to[-1] == '\n' || to[-1] == '\r'); };
  auto next = placed.begin();
  size_t i = 0;
  mLines.ForEach([&](LineBuffer::View line, const Attributes* hidden) {
    put(line.text);
    const bool last = i + 1 == count;
    const bool more = hidden || (next != placed.end() && next->first == i);
    if (line.eol != Break::None)
      put(TextOf(line.eol));
    else if (!last || more)
      put(defaultEol);
    if (hidden) put(hidden->text);
    for (; next != placed.end() && next->first == i; ++next) {
      if (!atLineStart()) put(defaultEol);
      put(next->second->text);
      if (!last && !atLineStart()) put(defaultEol);
    }
    ++i;
  });
  out.resize(static_cast<size_t>(to - out.data()));
}

}  // namespace vbide
