#include "platform/vbide/code_module.h"

#include <algorithm>

#include "platform/vb/collection.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"

namespace vbide {

namespace {

constexpr std::string_view kSource = "CodeModule";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Letters of other scripts come as UTF-8 bytes above 0x7F; VB takes them as letters.
bool IsIdentChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
         c == '_';
}

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes `word` (ASCII, lower case) off the front of s when it stands there as a whole word,
// with the blanks after it.
bool TakeWord(std::string_view& s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(s[i]) != word[i]) return false;
  if (s.size() > word.size() && IsIdentChar(s[word.size()])) return false;
  s = TrimLeft(s.substr(word.size()));
  return true;
}

// A physical line that goes on in the next one: it ends with a blank and "_".
bool Continues(std::string_view line) {
  line = TrimRight(line);
  if (line.empty() || line.back() != '_') return false;
  return line.size() == 1 || IsBlank(line[line.size() - 2]);
}

// Blank lines and comments are not statements: they go with the procedure below them.
bool IsCommentOrBlank(std::string_view logical) {
  auto s = TrimLeft(logical);
  if (s.empty() || s.front() == '\'') return true;
  return TakeWord(s, "rem");
}

std::string FoldName(std::string_view name) {
  bool ascii = std::all_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return vb::FoldCase(name);
  std::string key(name);
  for (auto& c : key) c = Lower(c);
  return key;
}

void CheckLine(int32_t line, int32_t last) {
  if (line < 1 || line > last) vb::Raise(vb::err::kSubscriptOutOfRange, {}, std::string(kSource));
}

// The member an attribute line belongs to: "Attribute Name.VB_UserMemId = 0" gives "Name".
std::string AttributeMember(std::string_view hiddenLine) {
  auto s = TrimLeft(hiddenLine);
  if (!TakeWord(s, "attribute")) return {};
  size_t dot = s.find('.');
  size_t eq = s.find('=');
  if (dot == std::string_view::npos || (eq != std::string_view::npos && eq < dot)) return {};
  return std::string(TrimRight(s.substr(0, dot)));
}

}  // namespace

bool ParseProcHeader(std::string_view logicalLine, std::string& name, vbext_ProcKind& kind) {
  auto s = TrimLeft(logicalLine);
  if (!TakeWord(s, "public") && !TakeWord(s, "private")) TakeWord(s, "friend");
  TakeWord(s, "static");
  if (TakeWord(s, "sub") || TakeWord(s, "function")) {
    kind = vbext_pk_Proc;
  } else if (TakeWord(s, "property")) {
    if (TakeWord(s, "get"))
      kind = vbext_pk_Get;
    else if (TakeWord(s, "let"))
      kind = vbext_pk_Let;
    else if (TakeWord(s, "set"))
      kind = vbext_pk_Set;
    else
      return false;
  } else {
    return false;
  }
  size_t n = 0;
  while (n < s.size() && IsIdentChar(s[n])) ++n;
  if (n == 0) return false;
  name.assign(s.substr(0, n));
  return true;
}

bool IsProcEnd(std::string_view logicalLine) {
  auto s = TrimLeft(logicalLine);
  // A line number may stand in front of any statement.
  size_t digits = 0;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
  if (digits > 0 && digits < s.size() && IsBlank(s[digits])) s = TrimLeft(s.substr(digits));
  if (!TakeWord(s, "end")) return false;
  return TakeWord(s, "sub") || TakeWord(s, "function") || TakeWord(s, "property");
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
    if (!hidden.empty()) mOrphanHidden.push_back(std::move(hidden));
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
  target.text = std::move(lines.front().text);
  if (lines.size() > 1) {
    // The old line's break and attribute lines go with the last of the new lines.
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
  const int32_t n = CountOfLines();
  int32_t lastStatement = 0;  // last line of the last statement before the first procedure
  bool inProc = false;
  std::string logical, name;
  for (int32_t i = 0; i < n; ++i) {
    int32_t first = i;
    std::string_view text = mLines[static_cast<size_t>(i)].text;
    std::string_view current = text;
    if (Continues(text)) {
      logical.clear();
      while (true) {
        auto part = TrimRight(mLines[static_cast<size_t>(i)].text);
        if (Continues(part) && i + 1 < n) {
          logical.append(part.substr(0, part.size() - 1));
          ++i;
        } else {
          logical.append(part);
          break;
        }
      }
      current = logical;
    }
    vbext_ProcKind kind;
    if (ParseProcHeader(current, name, kind)) {
      // A declaration inside an unclosed procedure closes it where the new one begins.
      int32_t start;
      if (index.procs.empty())
        start = lastStatement + 1;
      else if (inProc)
        start = first + 1;
      else
        start = index.procs.back().end + 1;
      if (inProc) index.procs.back().end = first;
      index.procs.push_back({name, FoldName(name), kind, start, first + 1, i + 1, n, inProc});
      inProc = true;
    } else if (inProc) {
      if (IsProcEnd(current)) {
        index.procs.back().end = i + 1;
        inProc = false;
      }
    } else if (index.procs.empty() && !IsCommentOrBlank(current)) {
      lastStatement = i + 1;
    }
  }
  index.declarationLines = index.procs.empty() ? n : lastStatement;
  for (size_t k = 0; k < index.procs.size(); ++k) index.byName[index.procs[k].key].push_back(k);
  index.shifts.assign(index.procs.size() + 1, 0);
  index.valid = true;
  mIndex = std::move(index);
  return mIndex;
}

bool CodeModule::IsStructural(std::string_view text) const {
  if (Continues(text) || IsProcEnd(text)) return true;
  std::string name;
  vbext_ProcKind kind;
  return ParseProcHeader(text, name, kind);
}

bool CodeModule::PreviousContinues(int32_t line) const {
  return line > 1 && Continues(mLines[static_cast<size_t>(line - 2)].text);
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
  mLines.Assign(std::move(lines));
  mOrphanHidden.clear();
  mIndex.valid = false;
  mDirty = false;
  if (mPane) mPane->LinesChanged();
}

std::string CodeModule::Serialize(std::string_view defaultEol) const {
  // Attribute lines whose line was deleted go back after their member's declaration.
  std::vector<std::string> extra(mLines.size());
  if (!mOrphanHidden.empty()) {
    const auto& index = GetIndex();
    for (const auto& hidden : mOrphanHidden) {
      size_t begin = 0;
      while (begin < hidden.size()) {
        size_t end = hidden.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = hidden.size();
        size_t next = end;
        if (next < hidden.size() && hidden[next] == '\r') ++next;
        if (next < hidden.size() && hidden[next] == '\n') ++next;
        if (next == end) next = hidden.size();
        std::string_view one(hidden.data() + begin, next - begin);
        auto member = AttributeMember(one.substr(0, end - begin));
        auto it = member.empty() ? index.byName.end() : index.byName.find(FoldName(member));
        if (it != index.byName.end()) {
          auto at = static_cast<size_t>(index.At(it->second.front()).headerEnd - 1);
          const auto& already = mLines[at].hidden;
          std::string line(one);
          if (line.size() == end - begin) line += defaultEol;
          if (already.find(line) == std::string::npos && extra[at].find(line) == std::string::npos)
            extra[at] += line;
        }
        begin = next;
      }
    }
  }
  size_t total = 0;
  for (size_t i = 0; i < mLines.size(); ++i)
    total += mLines[i].text.size() + mLines[i].eol.size() + mLines[i].hidden.size();
  std::string out;
  out.reserve(total + 64);
  for (size_t i = 0; i < mLines.size(); ++i) {
    const auto& line = mLines[i];
    out += line.text;
    bool last = i + 1 == mLines.size();
    bool hasHidden = !line.hidden.empty() || !extra[i].empty();
    if (!line.eol.empty())
      out += line.eol;
    else if (!last || hasHidden)
      out += defaultEol;
    out += line.hidden;
    out += extra[i];
  }
  return out;
}

}  // namespace vbide
