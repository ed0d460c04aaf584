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
  return TakeWord(s, "rem") ||
         (s.size() == 3 && Lower(s[0]) == 'r' && Lower(s[1]) == 'e' && Lower(s[2]) == 'm');
}

std::string FoldName(std::string_view name) {
  bool ascii = std::all_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return vb::FoldKey(name);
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
  mLines.insert(mLines.begin() + (line - 1), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
  Changed();
}

void CodeModule::DeleteLines(int32_t startLine, int32_t count) {
  if (count < 0) vb::Raise(vb::err::kInvalidProcedureCall, {}, std::string(kSource));
  CheckLine(startLine, CountOfLines());
  if (count == 0) return;
  CheckLine(startLine + count - 1, CountOfLines());
  BeforeChange();
  auto first = mLines.begin() + (startLine - 1);
  auto last = first + count;
  for (auto it = first; it != last; ++it)
    if (!it->hidden.empty()) mOrphanHidden.push_back(std::move(it->hidden));
  mLines.erase(first, last);
  Changed();
}

void CodeModule::ReplaceLine(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines());
  BeforeChange();
  auto lines = SplitText(text);
  auto& target = mLines[static_cast<size_t>(line - 1)];
  target.text = std::move(lines.front().text);
  if (lines.size() > 1) {
    // The old line's break and attribute lines go with the last of the new lines.
    lines.back().eol = std::move(target.eol);
    lines.back().hidden = std::move(target.hidden);
    target.eol = mNewEol;
    mLines.insert(mLines.begin() + line, std::make_move_iterator(lines.begin() + 1),
                  std::make_move_iterator(lines.end()));
  }
  Changed();
}

std::string CodeModule::ProcOfLine(int32_t line, vbext_ProcKind& kind) const {
  CheckLine(line, CountOfLines());
  const auto& index = GetIndex();
  auto it = std::upper_bound(index.procs.begin(), index.procs.end(), line,
                             [](int32_t l, const Proc& p) { return l < p.start; });
  kind = vbext_pk_Proc;
  if (it == index.procs.begin()) return {};
  --it;
  kind = it->kind;
  return it->name;
}

const CodeModule::Proc& CodeModule::FindProc(std::string_view procName, vbext_ProcKind kind) const {
  const auto& index = GetIndex();
  auto it = index.byName.find(FoldName(procName));
  if (it != index.byName.end())
    for (size_t i : it->second)
      if (index.procs[i].kind == kind) return index.procs[i];
  vb::Raise(vb::err::kSubOrFunctionNotDefined, {}, std::string(kSource));
}

int32_t CodeModule::ProcStartLine(std::string_view procName, vbext_ProcKind kind) const {
  return FindProc(procName, kind).start;
}

int32_t CodeModule::ProcBodyLine(std::string_view procName, vbext_ProcKind kind) const {
  return FindProc(procName, kind).body;
}

int32_t CodeModule::ProcCountLines(std::string_view procName, vbext_ProcKind kind) const {
  const auto& proc = FindProc(procName, kind);
  const auto& procs = GetIndex().procs;
  size_t at = static_cast<size_t>(&proc - procs.data());
  int32_t next = at + 1 < procs.size() ? procs[at + 1].start : CountOfLines() + 1;
  return next - proc.start;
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
      index.procs.push_back({name, FoldName(name), kind, start, first + 1, i + 1, n});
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
  index.valid = true;
  mIndex = std::move(index);
  return mIndex;
}

void CodeModule::BeforeChange() {
  if (mParent) mParent->CheckUnlocked();
}

void CodeModule::Changed() {
  mIndex.valid = false;
  mDirty = true;
  if (mPane) mPane->LinesChanged();
}

void CodeModule::Load(std::vector<Line> lines) {
  mLines = std::move(lines);
  mOrphanHidden.clear();
  mNewEol = "\r\n";
  for (const auto& line : mLines)
    if (!line.eol.empty()) {
      mNewEol = line.eol;
      break;
    }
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
          auto at = static_cast<size_t>(index.procs[it->second.front()].headerEnd - 1);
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
  for (const auto& line : mLines) total += line.text.size() + line.eol.size() + line.hidden.size();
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
