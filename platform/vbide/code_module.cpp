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

// Calls visit(line) for each line of a text split at CR LF, a lone CR or a lone LF: a final line
// break adds no line, and an empty text is one empty line.
template <typename Visit>
void ForEachLineOf(std::string_view text, Visit&& visit) {
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    visit(text.substr(begin, i - begin));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (text.empty() || begin < text.size()) visit(text.substr(begin));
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

CodeModule::Line* CodeModule::LineBuffer::Open(size_t position, size_t count) {
  MoveGap(position);
  if (Gap() < count) {
    // Within the capacity a larger gap moves only the lines after it; beyond it the buffer
    // doubles, so that an engine that adds lines to every procedure seldom moves the module,
    // and never asks for fresh memory for a few lines.
    const size_t need = count - Gap();
    size_t extra = std::max(need, mBuf.size() / 8 + 64);
    if (mBuf.size() + extra > mBuf.capacity()) {
      if (mBuf.size() + need <= mBuf.capacity())
        extra = std::max(need, (mBuf.capacity() - mBuf.size()) / 2);
      else
        mBuf.reserve(std::max(mBuf.capacity() * 3 / 2, mBuf.size() + extra));
    }
    mBuf.insert(mBuf.begin() + static_cast<std::ptrdiff_t>(mGapEnd), extra, Line{});
    mGapEnd += extra;
  }
  Line* first = &mBuf[mGapStart];
  mGapStart += count;
  return first;
}

void CodeModule::LineBuffer::Insert(size_t position, std::vector<Line>&& lines) {
  Line* to = Open(position, lines.size());
  for (auto& line : lines) *to++ = std::move(line);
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
  ForEachLineOf(text, [&](std::string_view piece) {
    lines.push_back({std::string(piece), mNewBreak, {}});
  });
  return lines;
}

void CodeModule::InsertLines(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines() + 1);
  BeforeChange();
  // The lines go straight into the gap of the buffer: a whole module's text makes no list of
  // its own on the way.
  size_t count = 0;
  ForEachLineOf(text, [&](std::string_view) { ++count; });
  Line* to = mLines.Open(static_cast<size_t>(line - 1), count);
  ForEachLineOf(text, [&](std::string_view piece) {
    to->text.assign(piece);
    to->eol = mNewBreak;
    to->hidden.reset();
    ++to;
  });
  Edited(line, 0, static_cast<int32_t>(count));
  Changed();
}

void CodeModule::DeleteLines(int32_t startLine, int32_t count) {
  if (count < 0) vb::Raise(vb::err::kInvalidProcedureCall, {}, std::string(kSource));
  CheckLine(startLine, CountOfLines());
  if (count == 0) return;
  CheckLine(startLine + count - 1, CountOfLines());
  BeforeChange();
  for (int32_t l = startLine; l < startLine + count; ++l) {
    auto& hidden = mLines[static_cast<size_t>(l - 1)].hidden;
    if (hidden) mOrphanHidden.push_back(std::move(hidden));
  }
  mLines.Erase(static_cast<size_t>(startLine - 1), static_cast<size_t>(count));
  Edited(startLine, count, 0);
  Changed();
}

void CodeModule::ReplaceLine(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines());
  BeforeChange();
  auto lines = SplitText(text);
  auto& target = mLines[static_cast<size_t>(line - 1)];
  const auto count = static_cast<int32_t>(lines.size());
  // Attribute lines go back after their declaration, wherever the new text puts it.
  if (target.hidden && target.hidden->anchor.kind != DeclKind::Other)
    mOrphanHidden.push_back(std::move(target.hidden));
  target.text = std::move(lines.front().text);
  if (lines.size() > 1) {
    // The old line's break (and attribute lines of no known declaration) go with the last of the
    // new lines.
    lines.back().eol = target.eol;
    lines.back().hidden = std::move(target.hidden);
    target.eol = mNewBreak;
    lines.erase(lines.begin());
    mLines.Insert(static_cast<size_t>(line), std::move(lines));
  }
  Edited(line, 1, count);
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

size_t CodeModule::Index::FirstEndingAtOrAfter(int32_t line) const {
  size_t lo = 0, hi = procs.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (procs[mid].end + ShiftOf(mid) < line)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

const CodeModule::Index& CodeModule::GetIndex() const {
  if (!mIndex.valid) {
    // Read from the top: every line is new.
    mIndex.procs.clear();
    mIndex.shifts.assign(1, 0);
    mIndex.byName.clear();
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
  const int32_t delta = x.last - x.oldLast;
  const auto n = static_cast<size_t>(CountOfLines());
  auto& procs = x.procs;

  // A procedure that ends before the line above the edits stays; one that a tight declaration
  // closed is read again with it.
  size_t keep = x.FirstEndingAtOrAfter(x.first - 1);
  while (keep > 0 && keep < procs.size() && procs[keep].tight) --keep;
  const int32_t from = keep > 0 ? x.At(keep - 1).end + 1 : 1;
  const int32_t keptEnd = keep > 0 ? x.At(keep - 1).end : 0;

  std::vector<Proc> fresh;
  int32_t lastStatement = 0;  // last line of the last statement before the first procedure
  bool inProc = false;
  size_t next = keep;            // the old procedure that a declaration may meet again
  size_t resync = procs.size();  // the first old procedure kept after the fresh ones
  std::string joined;
  ForEachLogicalLine(
      mLines, static_cast<size_t>(from - 1), n, joined,
      [&](size_t first, size_t last, std::string_view text) {
        const auto firstLine = static_cast<int32_t>(first) + 1;
        const auto lastLine = static_cast<int32_t>(last) + 1;
        code::ProcDeclaration d;
        if (code::ReadProcDeclaration(text, d)) {
          // A declaration inside an unclosed procedure closes it where the new one begins.
          int32_t start;
          if (keep == 0 && fresh.empty())
            start = lastStatement + 1;
          else if (inProc)
            start = firstLine;
          else
            start = (fresh.empty() ? keptEnd : fresh.back().end) + 1;
          if (inProc) fresh.back().end = firstLine - 1;
          Proc p{std::string(d.name),
                 FoldName(d.name),
                 ProcKindOf(d.kind),
                 DeclKindOf(d.kind),
                 start,
                 firstLine,
                 lastLine,
                 static_cast<int32_t>(n),
                 inProc};
          if (firstLine > x.last) {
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
          if (code::ReadProcEnd(text) != code::ProcKind::None) {
            fresh.back().end = lastLine;
            inProc = false;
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
    sameNames = procs[keep + k].key == fresh[k].key;
  if (sameNames) {
    // The procedures keep their places in the list: only their lines change.
    for (size_t k = 0; k < fresh.size(); ++k) {
      const int32_t shift = x.ShiftOf(keep + k);
      Proc& p = fresh[k];
      p.start -= shift;
      p.body -= shift;
      p.headerEnd -= shift;
      p.end -= shift;
      procs[keep + k] = std::move(p);
    }
    if (resync < procs.size() && delta != 0) x.ShiftFrom(resync, delta);
    return;
  }
  std::vector<Proc> all;
  all.reserve(keep + fresh.size() + (procs.size() - resync));
  for (size_t i = 0; i < keep; ++i) all.push_back(x.At(i));
  for (auto& p : fresh) all.push_back(std::move(p));
  for (size_t i = resync; i < procs.size(); ++i) {
    Proc p = x.At(i);
    p.start += delta;
    p.body += delta;
    p.headerEnd += delta;
    p.end += delta;
    all.push_back(std::move(p));
  }
  procs = std::move(all);
  x.shifts.assign(procs.size() + 1, 0);
  x.byName.clear();
  for (size_t k = 0; k < procs.size(); ++k) x.byName[procs[k].key].push_back(k);
}

bool CodeModule::Index::SameAs(size_t i, const Proc& p, int32_t delta) const {
  const Proc& o = procs[i];
  const int32_t d = ShiftOf(i) + delta;
  return o.body + d == p.body && o.start + d == p.start && o.headerEnd + d == p.headerEnd &&
         o.tight == p.tight && o.declKind == p.declKind && o.key == p.key && o.name == p.name;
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
void CodeModule::ForEachDeclaration(bool members, Visit&& visit) const {
  const auto& index = GetIndex();
  std::map<std::pair<DeclKind, std::string>, int32_t> seen;  // occurrences so far
  Anchor anchor;
  if (members) {
    anchor.kind = DeclKind::Member;
    std::string joined;
    ForEachLogicalLine(mLines, 0, static_cast<size_t>(index.declarationLines), joined,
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
  mNewBreak = Break::CrLf;
  for (const auto& line : lines)
    if (line.eol != Break::None) {
      mNewEol = TextOf(line.eol);
      mNewBreak = line.eol;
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
    total += mLines[i].text.size() + 2;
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
    if (line.eol != Break::None)
      out += TextOf(line.eol);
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
