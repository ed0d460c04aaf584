#include "platform/vbide/code_module.h"

#include <algorithm>
#include <map>

#include "platform/vb/code_reader.h"
#include "platform/vb/collection.h"
#include "platform/vb/error.h"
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

vbext_ProcKind ProcKindOf(code::ProcKind kind) {
  switch (kind) {
    case code::ProcKind::PropertyGet:
      return vbext_pk_Get;
    case code::ProcKind::PropertyLet:
      return vbext_pk_Let;
    case code::ProcKind::PropertySet:
      return vbext_pk_Set;
    default:
      return vbext_pk_Proc;
  }
}

// Blank lines and comments are not statements: they go with the procedure below them.
bool IsCommentOrBlank(std::string_view line) {
  code::Scanner scanner(line);
  code::Token first;
  return !scanner.Next(first) || first.kind == code::TokenKind::Comment;
}

std::string FoldName(std::string_view name) {
  bool ascii = std::all_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return vb::FoldCase(name);
  std::string key(name);
  for (auto& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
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

// A name as a declaration writes it, without its brackets or type suffix.
std::string_view BareName(const code::Token& t) {
  std::string_view n = t.text;
  if (t.kind == code::TokenKind::Bracket) return n.substr(1, n.size() - 2);
  if (!n.empty() && !code::IsNameChar(n.back())) n.remove_suffix(1);
  return n;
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
    if (name()) sink(BareName(ts[i]));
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
    if (name()) sink(BareName(ts[i]));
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

// Calls visit(first, last, text) for each logical line of the first n lines, with its 0-based
// first and last physical lines: a line continued with " _" is joined with the lines it goes on
// in. Stops when visit returns false.
template <typename Lines, typename Visit>
void ForEachLogicalLine(const Lines& lines, size_t n, std::string& joined, Visit&& visit) {
  for (size_t i = 0; i < n; ++i) {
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

void CodeModule::LineBuffer::Assign(std::vector<Line> lines) {
  mBuf = std::move(lines);
  mGapStart = mGapEnd = mBuf.size();
}

void CodeModule::LineBuffer::MoveGap(size_t position) {
  if (Gap() == 0) {
    // Nothing to move, and moving a line onto itself would empty it.
    mGapStart = mGapEnd = position;
  } else if (position < mGapStart) {
    size_t n = mGapStart - position;
    std::move_backward(mBuf.begin() + static_cast<std::ptrdiff_t>(position),
                       mBuf.begin() + static_cast<std::ptrdiff_t>(mGapStart),
                       mBuf.begin() + static_cast<std::ptrdiff_t>(mGapEnd));
    mGapStart -= n;
    mGapEnd -= n;
  } else if (position > mGapStart) {
    size_t n = position - mGapStart;
    std::move(mBuf.begin() + static_cast<std::ptrdiff_t>(mGapEnd),
              mBuf.begin() + static_cast<std::ptrdiff_t>(mGapEnd + n),
              mBuf.begin() + static_cast<std::ptrdiff_t>(mGapStart));
    mGapStart += n;
    mGapEnd += n;
  }
}

void CodeModule::LineBuffer::Insert(size_t position, std::vector<Line>&& lines) {
  MoveGap(position);
  if (Gap() < lines.size()) {
    size_t extra = std::max(lines.size() - Gap(), size() / 16 + 64);
    mBuf.insert(mBuf.begin() + static_cast<std::ptrdiff_t>(mGapEnd), extra, Line{});
    mGapEnd += extra;
  }
  for (auto& line : lines) mBuf[mGapStart++] = std::move(line);
}

void CodeModule::LineBuffer::Erase(size_t position, size_t count) {
  MoveGap(position);
  for (size_t k = 0; k < count; ++k) mBuf[mGapEnd + k] = Line{};
  mGapEnd += count;
}

std::vector<CodeModule::Line> CodeModule::LineBuffer::Copy() const {
  std::vector<Line> out;
  out.reserve(size());
  for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
  return out;
}

CodeModule::CodeModule(VBComponent* parent) : mParent(parent) {}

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
  size_t total = 0;
  for (size_t i = first; i < last; ++i) total += mLines[i].text.size() + 2;
  std::string out;
  out.reserve(total);
  for (size_t i = first; i < last; ++i) {
    if (i > first) out += "\r\n";
    out += mLines[i].text;
  }
  return out;
}

std::vector<CodeModule::Line> CodeModule::SplitText(std::string_view text) const {
  std::vector<Line> lines;
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back({std::string(text.substr(begin, i - begin)), mNewEol, {}});
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (text.empty() || begin < text.size())
    lines.push_back({std::string(text.substr(begin)), mNewEol, {}});
  return lines;
}

void CodeModule::InsertLines(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines() + 1);
  BeforeChange();
  auto lines = SplitText(text);
  IndexInserted(line, lines);
  mLines.Insert(static_cast<size_t>(line - 1), std::move(lines));
  Changed();
}

void CodeModule::DeleteLines(int32_t startLine, int32_t count) {
  if (count < 0) vb::Raise(vb::err::kInvalidProcedureCall, {}, std::string(kSource));
  CheckLine(startLine, CountOfLines());
  if (count == 0) return;
  CheckLine(startLine + count - 1, CountOfLines());
  BeforeChange();
  IndexDeleted(startLine, count);
  for (int32_t l = startLine; l < startLine + count; ++l) {
    auto& hidden = mLines[static_cast<size_t>(l - 1)].hidden;
    if (hidden) mOrphanHidden.push_back(std::move(hidden));
  }
  mLines.Erase(static_cast<size_t>(startLine - 1), static_cast<size_t>(count));
  Changed();
}

void CodeModule::ReplaceLine(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines());
  BeforeChange();
  auto lines = SplitText(text);
  auto& target = mLines[static_cast<size_t>(line - 1)];
  if (lines.size() == 1)
    IndexReplaced(line, target.text, lines.front().text);
  else
    mIndex.valid = false;
  // Attribute lines go back after their declaration, wherever the new text puts it.
  if (target.hidden && target.hidden->anchor.kind != DeclKind::Other)
    mOrphanHidden.push_back(std::move(target.hidden));
  target.text = std::move(lines.front().text);
  if (lines.size() > 1) {
    // The old line's break (and attribute lines of no known declaration) go with the last of the
    // new lines.
    lines.back().eol = std::move(target.eol);
    lines.back().hidden = std::move(target.hidden);
    target.eol = mNewEol;
    lines.erase(lines.begin());
    mLines.Insert(static_cast<size_t>(line), std::move(lines));
  }
  Changed();
}

std::string CodeModule::ProcOfLine(int32_t line, vbext_ProcKind& kind) const {
  // An empty module still shows line 1, where the caret stands: it lies in the declarations.
  CheckLine(line, std::max(CountOfLines(), 1));
  const auto& index = GetIndex();
  size_t next = index.FirstStartingAfter(line);
  kind = vbext_pk_Proc;
  if (next == 0) return {};
  const auto& proc = index.procs[next - 1];
  kind = proc.kind;
  return proc.name;
}

CodeModule::Proc CodeModule::FindProc(std::string_view procName, vbext_ProcKind kind,
                                      size_t* at) const {
  const auto& index = GetIndex();
  auto it = index.byName.find(FoldName(procName));
  if (it != index.byName.end())
    for (size_t i : it->second)
      if (index.procs[i].kind == kind) {
        if (at) *at = i;
        return index.At(i);
      }
  vb::Raise(vb::err::kSubOrFunctionNotDefined, {}, std::string(kSource));
}

int32_t CodeModule::ProcStartLine(std::string_view procName, vbext_ProcKind kind) const {
  return FindProc(procName, kind).start;
}

int32_t CodeModule::ProcBodyLine(std::string_view procName, vbext_ProcKind kind) const {
  return FindProc(procName, kind).body;
}

int32_t CodeModule::ProcCountLines(std::string_view procName, vbext_ProcKind kind) const {
  size_t at = 0;
  auto proc = FindProc(procName, kind, &at);
  const auto& index = GetIndex();
  int32_t next = at + 1 < index.procs.size() ? index.At(at + 1).start : CountOfLines() + 1;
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

CodeModule::Proc CodeModule::Index::At(size_t i) const {
  Proc p = procs[i];
  int32_t d = ShiftOf(i);
  p.start += d;
  p.body += d;
  p.headerEnd += d;
  p.end += d;
  return p;
}

size_t CodeModule::Index::FirstStartingAfter(int32_t line) const {
  size_t lo = 0, hi = procs.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (procs[mid].start + ShiftOf(mid) <= line)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

const CodeModule::Index& CodeModule::GetIndex() const {
  if (mIndex.valid) return mIndex;
  Index index;
  const auto n = static_cast<size_t>(CountOfLines());
  int32_t lastStatement = 0;  // last line of the last statement before the first procedure
  bool inProc = false;
  std::string joined;
  ForEachLogicalLine(mLines, n, joined, [&](size_t first, size_t last, std::string_view text) {
    const auto firstLine = static_cast<int32_t>(first) + 1;
    const auto lastLine = static_cast<int32_t>(last) + 1;
    code::ProcDeclaration d;
    if (code::ReadProcDeclaration(text, d)) {
      // A declaration inside an unclosed procedure closes it where the new one begins.
      int32_t start;
      if (index.procs.empty())
        start = lastStatement + 1;
      else if (inProc)
        start = firstLine;
      else
        start = index.procs.back().end + 1;
      if (inProc) index.procs.back().end = firstLine - 1;
      index.procs.push_back({std::string(d.name), FoldName(d.name), ProcKindOf(d.kind),
                             DeclKindOf(d.kind), start, firstLine, lastLine,
                             static_cast<int32_t>(n), inProc});
      inProc = true;
    } else if (inProc) {
      if (code::ReadProcEnd(text) != code::ProcKind::None) {
        index.procs.back().end = lastLine;
        inProc = false;
      }
    } else if (index.procs.empty() && !IsCommentOrBlank(text)) {
      lastStatement = lastLine;
    }
    return true;
  });
  index.declarationLines = index.procs.empty() ? static_cast<int32_t>(n) : lastStatement;
  for (size_t k = 0; k < index.procs.size(); ++k) index.byName[index.procs[k].key].push_back(k);
  index.shifts.assign(index.procs.size() + 1, 0);
  index.valid = true;
  mIndex = std::move(index);
  return mIndex;
}

bool CodeModule::IsStructural(std::string_view text) const {
  if (code::IsContinued(text) || code::ReadProcEnd(text) != code::ProcKind::None) return true;
  code::ProcDeclaration d;
  return code::ReadProcDeclaration(text, d);
}

bool CodeModule::PreviousContinues(int32_t line) const {
  return line > 1 && code::IsContinued(mLines[static_cast<size_t>(line - 2)].text);
}

// Called before the lines go in at `line`.
void CodeModule::IndexInserted(int32_t line, const std::vector<Line>& lines) {
  if (!mIndex.valid) return;
  auto& index = mIndex;
  bool allComments = true;
  for (const auto& l : lines) {
    if (IsStructural(l.text)) {
      index.valid = false;
      return;
    }
    allComments = allComments && IsCommentOrBlank(l.text);
  }
  if (PreviousContinues(line)) {
    index.valid = false;
    return;
  }
  const auto k = static_cast<int32_t>(lines.size());
  if (index.procs.empty() || line <= index.declarationLines) {
    index.declarationLines += k;
  } else if (!allComments && line <= index.At(0).body) {
    // A statement between the declarations and the first procedure moves that boundary.
    index.valid = false;
    return;
  }
  size_t next = index.FirstStartingAfter(line);
  if (next > 0 && index.procs[next - 1].tight && index.At(next - 1).start == line) {
    // Lines above a declaration that closed an unfinished procedure belong to that procedure.
    index.valid = false;
    return;
  }
  if (next > 0) {
    // The procedure holding the line grows: its lines from there on move down.
    auto& p = index.procs[next - 1];
    int32_t d = index.ShiftOf(next - 1);
    if (p.body + d >= line) p.body += k;
    if (p.headerEnd + d >= line) p.headerEnd += k;
    if (p.end + d >= line) p.end += k;
  }
  if (next < index.procs.size()) index.ShiftFrom(next, k);
}

// Called before the lines startLine .. startLine + count - 1 go.
void CodeModule::IndexDeleted(int32_t startLine, int32_t count) {
  if (!mIndex.valid) return;
  auto& index = mIndex;
  const int32_t last = startLine + count - 1;
  for (int32_t l = startLine; l <= last; ++l)
    if (IsStructural(mLines[static_cast<size_t>(l - 1)].text)) {
      index.valid = false;
      return;
    }
  // The line after the deleted ones would join a continued line before them.
  if (PreviousContinues(startLine) && last < CountOfLines()) {
    index.valid = false;
    return;
  }
  if (index.procs.empty()) {
    index.declarationLines -= count;
    return;
  }
  if (startLine <= index.declarationLines) {
    if (last >= index.declarationLines) {
      index.valid = false;  // the last declaration goes
      return;
    }
    index.declarationLines -= count;
  }
  size_t next = index.FirstStartingAfter(last);
  // Procedures that start inside the deleted lines (comments above them) now start where the
  // deletion was; at most the one before `next` can.
  if (next > 0) {
    auto& p = index.procs[next - 1];
    int32_t d = index.ShiftOf(next - 1);
    auto fix = [&](int32_t& field, bool isStart) {
      int32_t eff = field + d;
      if (eff > last)
        field -= count;
      else if (eff >= startLine)
        field = (isStart ? startLine : startLine - 1) - d;
    };
    fix(p.start, true);
    fix(p.body, false);
    fix(p.headerEnd, false);
    fix(p.end, false);
    if (p.end < p.headerEnd) p.end = p.headerEnd;
  }
  if (next < index.procs.size()) index.ShiftFrom(next, -count);
}

void CodeModule::IndexReplaced(int32_t line, const std::string& oldText,
                               const std::string& newText) {
  if (!mIndex.valid) return;
  if (IsStructural(oldText) || IsStructural(newText) || PreviousContinues(line)) {
    mIndex.valid = false;
    return;
  }
  if (IsCommentOrBlank(oldText) == IsCommentOrBlank(newText)) return;
  // A comment that becomes a statement (or back) matters only up to the first declaration.
  if (mIndex.procs.empty()) return;
  if (line <= mIndex.At(0).headerEnd) mIndex.valid = false;
}

void CodeModule::BeforeChange() {
  if (mParent) mParent->CheckUnlocked();
  if (!mAnchored) AnchorAttributes();
}

template <typename Visit>
void CodeModule::ForEachDeclaration(bool members, Visit&& visit) const {
  const auto& index = GetIndex();
  std::map<std::pair<DeclKind, std::string>, int32_t> seen;  // occurrences so far
  Anchor anchor;
  if (members) {
    anchor.kind = DeclKind::Member;
    std::string joined;
    ForEachLogicalLine(mLines, static_cast<size_t>(index.declarationLines), joined,
                       [&](size_t, size_t last, std::string_view text) {
                         ForEachDeclaredName(text, [&](std::string_view name) {
                           anchor.key = FoldName(name);
                           anchor.occurrence = seen[{DeclKind::Member, anchor.key}]++;
                           visit(anchor, static_cast<int32_t>(last) + 1);
                         });
                         return true;
                       });
  }
  for (size_t k = 0; k < index.procs.size(); ++k) {
    const auto& p = index.procs[k];
    anchor.kind = p.declKind;
    anchor.key = p.key;
    anchor.occurrence = seen[{p.declKind, p.key}]++;
    visit(anchor, p.headerEnd + index.ShiftOf(k));
  }
}

void CodeModule::AnchorAttributes() {
  mAnchored = true;
  const auto& index = GetIndex();
  bool members = false;
  for (size_t i = 0; i < mLines.size(); ++i) {
    auto& hidden = mLines[i].hidden;
    if (!hidden) continue;
    std::string_view text = hidden->text;
    hidden->anchor = {DeclKind::Other,
                      FoldName(AttributeMember(text.substr(0, text.find_first_of("\r\n")))), 0};
    members = members || static_cast<int32_t>(i) < index.declarationLines;
  }
  ForEachDeclaration(members, [&](const Anchor& anchor, int32_t line) {
    auto& hidden = mLines[static_cast<size_t>(line - 1)].hidden;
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

void CodeModule::Load(std::vector<Line> lines) {
  mNewEol = "\r\n";
  for (const auto& line : lines)
    if (!line.eol.empty()) {
      mNewEol = line.eol;
      break;
    }
  mAnchored = std::none_of(lines.begin(), lines.end(), [](const Line& l) { return l.hidden; });
  mLines.Assign(std::move(lines));
  mOrphanHidden.clear();
  mIndex.valid = false;
  mDirty = false;
  if (mPane) mPane->LinesChanged();
}

std::string CodeModule::Serialize(std::string_view defaultEol) const {
  // Attribute lines whose line was deleted or rewritten go back after their declaration: the
  // same member, kind and occurrence, or for a block of no known declaration the first
  // declaration of its member. Blocks whose declaration is gone go with it.
  std::vector<std::pair<size_t, const Attributes*>> placed;  // after which line (0-based)
  if (!mOrphanHidden.empty()) {
    std::unordered_map<std::string, std::vector<const Attributes*>> waiting;
    bool members = false;
    for (const auto& block : mOrphanHidden) {
      waiting[block->anchor.key].push_back(block.get());
      members = members || block->anchor.kind == DeclKind::Member;
    }
    ForEachDeclaration(members, [&](const Anchor& anchor, int32_t line) {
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
  size_t total = 0;
  for (size_t i = 0; i < mLines.size(); ++i) {
    total += mLines[i].text.size() + mLines[i].eol.size();
    if (mLines[i].hidden) total += mLines[i].hidden->text.size();
  }
  for (const auto& p : placed) total += p.second->text.size() + defaultEol.size();
  std::string out;
  out.reserve(total);
  auto next = placed.begin();
  for (size_t i = 0; i < mLines.size(); ++i) {
    const auto& line = mLines[i];
    out += line.text;
    bool last = i + 1 == mLines.size();
    bool more = line.hidden || (next != placed.end() && next->first == i);
    if (!line.eol.empty())
      out += line.eol;
    else if (!last || more)
      out += defaultEol;
    if (line.hidden) out += line.hidden->text;
    for (; next != placed.end() && next->first == i; ++next) {
      if (out.back() != '\n' && out.back() != '\r') out += defaultEol;
      out += next->second->text;
      if (!last && out.back() != '\n' && out.back() != '\r') out += defaultEol;
    }
  }
  return out;
}

}  // namespace vbide
