// A code module's text: its lines and their edits, the attribute lines kept with the members'
// declarations, and the text it writes into its file. The procedure index is in proc_index.cpp.
#include "platform/vbide/code_module.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/system/memory.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module_words.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"

namespace vbide {

namespace {

namespace code = vb::code;
using namespace code_module_words;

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

}  // namespace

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

std::string CodeModule::Lines(int32_t startLine, int32_t count) const {
  if (count < 0) vb::Raise(vb::err::kInvalidProcedureCall, {}, std::string(kSource));
  CheckLine(startLine, CountOfLines() + 1);
  size_t first = static_cast<size_t>(startLine - 1);
  size_t last = std::min(mLines.size(), first + static_cast<size_t>(count));
  if (first >= last) return {};
  size_t total = 0;
  for (size_t i = first; i < last; ++i) total += mLines[i].text.size() + 2;
  // Every byte of the room is written below.
  std::string out;
  sys::GrowForOverwrite(out, total - 2);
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
  BeforeChange(line, 0);
  Edited(line, 0, PutIn(line, text));
  Changed();
}

void CodeModule::DeleteLines(int32_t startLine, int32_t count) {
  CheckRange(startLine, count);
  if (count == 0) return;
  BeforeChange(startLine, count);
  TakeOut(startLine, count);
  Edited(startLine, count, 0);
  Changed();
}

void CodeModule::ReplaceLines(int32_t startLine, int32_t count, std::string_view text) {
  CheckRange(startLine, count);
  BeforeChange(startLine, count);
  if (count > 0) {
    TakeOut(startLine, count);
    // A caret below the lines that are left is drawn up to them, as DeleteLines leaves it.
    if (mPane) mPane->LinesChanged();
  }
  Edited(startLine, count, PutIn(startLine, text));
  Changed();
}

void CodeModule::CheckRange(int32_t startLine, int32_t count) const {
  if (count < 0) vb::Raise(vb::err::kInvalidProcedureCall, {}, std::string(kSource));
  CheckLine(startLine, CountOfLines());
  if (count > 0) CheckLine(startLine + count - 1, CountOfLines());
}

int32_t CodeModule::PutIn(int32_t line, std::string_view text) {
  const auto at = static_cast<size_t>(line - 1);
  // A file without a final line break keeps ending without one when lines are added at its end.
  const bool unbrokenEnd =
      at == mLines.size() && (at > 0 ? mLines[at - 1].eol == Break::None : mEmptiedUnbroken);
  const size_t count = mLines.Insert(at, text, mNewBreak);
  if (unbrokenEnd) {
    if (at > 0) mLines.SetEol(at - 1, mNewBreak);
    mLines.SetEol(mLines.size() - 1, Break::None);
  }
  return static_cast<int32_t>(count);
}

void CodeModule::TakeOut(int32_t startLine, int32_t count) {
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
}

void CodeModule::ReplaceLine(int32_t line, std::string_view text) {
  CheckLine(line, CountOfLines());
  BeforeChange(line, 1);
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

void CodeModule::BeforeChange(int32_t line, int32_t deleted) {
  if (mParent) mParent->CheckUnlocked();
  if (!mAnchored) AnchorAttributes();
  SettleIndex(line, deleted);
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
  size_t i = 0;
  mLines.ForEach([&](LineBuffer::View, Attributes* hidden) {
    if (hidden) {
      std::string_view text = hidden->text;
      hidden->anchor = {DeclKind::Other,
                        FoldName(AttributeMember(text.substr(0, text.find_first_of("\r\n")))), 0};
      wanted.push_back(FoldedHash(hidden->anchor.key));
      members = members || static_cast<int32_t>(i) < index.declarationLines;
    }
    ++i;
  });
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