#include "testing/vb_compiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/code_reader.h"

namespace testkit {

namespace {

namespace code = vb::code;

enum class Block : uint8_t {
  Sub,
  Function,
  Property,
  If,
  For,
  Do,
  While,
  Select,
  With,
  Type,
  Enum
};

// The words that open and close each block, in the order of Block.
struct BlockWords {
  const char* opener;
  const char* closer;
};
constexpr BlockWords kBlockWords[] = {
    {"Sub", "End Sub"},
    {"Function", "End Function"},
    {"Property", "End Property"},
    {"If", "End If"},
    {"For", "Next"},
    {"Do", "Loop"},
    {"While", "Wend"},
    {"Select Case", "End Select"},
    {"With", "End With"},
    {"Type", "End Type"},
    {"Enum", "End Enum"},
};
static_assert(std::size(kBlockWords) == static_cast<size_t>(Block::Enum) + 1);

const char* Opener(Block block) {
  return kBlockWords[static_cast<size_t>(block)].opener;
}

const char* Closer(Block block) {
  return kBlockWords[static_cast<size_t>(block)].closer;
}

bool IsProcedure(Block block) {
  return block == Block::Sub || block == Block::Function || block == Block::Property;
}

struct Open {
  Block block;
  int32_t line;
  bool caseSeen = false;  // Select Case: its first Case has come
};

// The words of a statement, split at blanks; a word ends at "(" too ("Next" of "Next(i)" is no
// concern, but "If(" and "With(" are).
std::vector<std::string_view> Words(std::string_view statement) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < statement.size()) {
    while (i < statement.size() && code::IsBlank(statement[i])) ++i;
    size_t end = i;
    while (end < statement.size() && !code::IsBlank(statement[end]) && statement[end] != '(') ++end;
    if (end > i) words.push_back(statement.substr(i, end - i));
    i = end;
    while (i < statement.size() && statement[i] == '(') ++i;
  }
  return words;
}

bool Is(const std::vector<std::string_view>& words, size_t at, std::string_view keyword) {
  return at < words.size() && code::IsKeyword(words[at], keyword);
}

bool IsAny(std::string_view word, std::initializer_list<std::string_view> keywords) {
  for (std::string_view keyword : keywords)
    if (code::IsKeyword(word, keyword)) return true;
  return false;
}

// Statements that stand only at module level, before the first procedure.
bool IsModuleLevel(const std::vector<std::string_view>& words) {
  if (words.empty()) return false;
  if (IsAny(words[0], {"Option", "Private", "Public", "Global", "Friend", "Declare", "Type", "Enum",
                       "Event", "Implements"}))
    return true;
  return words[0].size() > 3 && code::IsKeyword(words[0].substr(0, 3), "Def") &&
         IsAny(words[0],
               {"DefBool", "DefByte", "DefInt", "DefLng", "DefLngLng", "DefLngPtr", "DefCur",
                "DefSng", "DefDbl", "DefDec", "DefDate", "DefStr", "DefObj", "DefVar"});
}

// What may stand at module level besides those: Dim and Const.
bool IsDeclaration(const std::vector<std::string_view>& words) {
  return IsModuleLevel(words) || Is(words, 0, "Dim") || Is(words, 0, "Const");
}

class Checker {
 public:
  void Statement(std::string_view statement, int32_t line);
  // A line number, which labels its line: none may stand between a Select Case and its first Case.
  void LineNumber(std::string_view number, int32_t line) {
    if (!mOpen.empty() && mOpen.back().block == Block::Select && !mOpen.back().caseSeen)
      Problem(line, fmt::format("line number {} between Select Case and its first Case", number));
  }
  void Finish();
  std::vector<std::string> problems;

 private:
  void Problem(int32_t line, const std::string& what) {
    problems.push_back(fmt::format("line {}: {}", line, what));
  }
  void Push(Block block, int32_t line) { mOpen.push_back({block, line, false}); }
  void Close(Block block, int32_t line);
  // A statement that belongs inside the block on top (Else of an If, Case of a Select Case).
  void Inside(Block block, std::string_view statement, int32_t line);
  bool InProcedure() const {
    return std::any_of(mOpen.begin(), mOpen.end(),
                       [](const Open& o) { return IsProcedure(o.block); });
  }
  void Directive(code::Directive directive, int32_t line);

  // A #If being read: the blocks open where it began, and those each branch read so far left.
  // Without an #Else, the code may leave it out altogether: that is a branch too.
  struct Conditional {
    int32_t line;
    std::vector<Open> before;
    std::vector<std::vector<Open>> branches;
    bool hasElse = false;
    // Whether a procedure came before it, and in a branch read so far: each branch is compiled
    // without the others.
    bool procedureBefore = false;
    bool procedureInBranch = false;
  };
  std::vector<Open> mOpen;
  std::vector<Conditional> mConditionals;
  bool mProcedureSeen = false;
};

bool SameBlocks(const std::vector<Open>& a, const std::vector<Open>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](const Open& x, const Open& y) { return x.block == y.block; });
}

void Checker::Directive(code::Directive directive, int32_t line) {
  switch (directive) {
    case code::Directive::If:
      mConditionals.push_back({line, mOpen, {}, false, mProcedureSeen, false});
      return;
    case code::Directive::ElseIf:
    case code::Directive::Else:
      if (mConditionals.empty()) return Problem(line, "#Else without #If");
      mConditionals.back().branches.push_back(mOpen);
      mConditionals.back().hasElse = directive == code::Directive::Else;
      mConditionals.back().procedureInBranch |= mProcedureSeen;
      mOpen = mConditionals.back().before;
      mProcedureSeen = mConditionals.back().procedureBefore;
      return;
    case code::Directive::EndIf: {
      if (mConditionals.empty()) return Problem(line, "#End If without #If");
      Conditional done = std::move(mConditionals.back());
      mConditionals.pop_back();
      mProcedureSeen = mProcedureSeen || done.procedureInBranch;
      done.branches.push_back(mOpen);
      if (!done.hasElse) done.branches.push_back(done.before);
      for (const auto& branch : done.branches)
        if (!SameBlocks(branch, done.branches.front()))
          Problem(done.line, "the branches of #If leave different blocks open");
      mOpen = done.branches.front();
      // A Select that any branch (the one without code too) leaves without a Case has none yet.
      for (const auto& branch : done.branches) {
        if (!SameBlocks(branch, mOpen)) continue;
        for (size_t i = 0; i < mOpen.size(); ++i) mOpen[i].caseSeen &= branch[i].caseSeen;
      }
      return;
    }
    case code::Directive::Const:
    case code::Directive::None:
      return;
  }
}

void Checker::Close(Block block, int32_t line) {
  if (!mOpen.empty() && mOpen.back().block == block) {
    mOpen.pop_back();
    return;
  }
  if (mOpen.empty())
    return Problem(line, fmt::format("{} without {}", Closer(block), Opener(block)));
  Problem(line, fmt::format("{}, but the {} of line {} is not closed", Closer(block),
                            Opener(mOpen.back().block), mOpen.back().line));
  // Read on as though the blocks inside had been closed where they should.
  for (size_t i = mOpen.size(); i-- > 0;) {
    if (mOpen[i].block != block) continue;
    mOpen.resize(i);
    return;
  }
}

void Checker::Inside(Block block, std::string_view statement, int32_t line) {
  if (!mOpen.empty() && mOpen.back().block == block) return;
  Problem(line, fmt::format("\"{}\" outside {}", statement, Opener(block)));
}

void Checker::Statement(std::string_view statement, int32_t line) {
  if (const auto directive = code::ReadDirective(statement); directive != code::Directive::None)
    return Directive(directive, line);
  const std::vector<std::string_view> words = Words(statement);
  if (words.empty()) return;
  // The members of a Type or an Enum are names, whatever words they are.
  if (!mOpen.empty() && (mOpen.back().block == Block::Type || mOpen.back().block == Block::Enum)) {
    code::ProcDeclaration inside;
    if (Is(words, 0, "End") && Is(words, 1, Opener(mOpen.back().block)))
      mOpen.pop_back();
    else if (code::ReadProcDeclaration(statement, inside))
      Problem(line, fmt::format("a procedure inside the {} of line {}", Opener(mOpen.back().block),
                                mOpen.back().line));
    return;
  }

  code::ProcDeclaration declaration;
  if (code::ReadProcDeclaration(statement, declaration)) {
    if (!mOpen.empty())
      Problem(line, fmt::format("a procedure inside the {} of line {}", Opener(mOpen.back().block),
                                mOpen.back().line));
    const Block block = declaration.kind == code::ProcKind::Sub        ? Block::Sub
                        : declaration.kind == code::ProcKind::Function ? Block::Function
                                                                       : Block::Property;
    Push(block, line);
    mProcedureSeen = true;
    return;
  }
  switch (code::ReadProcEnd(statement)) {
    case code::ProcKind::Sub:
      return Close(Block::Sub, line);
    case code::ProcKind::Function:
      return Close(Block::Function, line);
    case code::ProcKind::None:
      break;
    default:
      return Close(Block::Property, line);
  }

  if (!InProcedure()) {
    // A Type or an Enum of the module, or a declaration; nothing else stands outside procedures.
    size_t at = Is(words, 0, "Public") || Is(words, 0, "Private") ? 1 : 0;
    if (Is(words, at, "Type") && words.size() > at + 1) {
      if (mProcedureSeen) Problem(line, fmt::format("\"{}\" after the first procedure", statement));
      return Push(Block::Type, line);
    }
    if (Is(words, at, "Enum") && words.size() > at + 1) {
      if (mProcedureSeen) Problem(line, fmt::format("\"{}\" after the first procedure", statement));
      return Push(Block::Enum, line);
    }
    if (!IsDeclaration(words))
      return Problem(line, fmt::format("\"{}\" outside any procedure", statement));
    if (mProcedureSeen)
      Problem(line, fmt::format("\"{}\" after the first procedure: only comments and procedures "
                                "may follow it",
                                statement));
    return;
  }

  if (IsModuleLevel(words))
    return Problem(line, fmt::format("\"{}\" inside a procedure", statement));
  // Between Select Case and its first Case only comments may stand.
  if (!mOpen.empty() && mOpen.back().block == Block::Select && !mOpen.back().caseSeen) {
    if (Is(words, 0, "Case")) {
      mOpen.back().caseSeen = true;
    } else if (!(Is(words, 0, "End") && Is(words, 1, "Select"))) {
      Problem(line, fmt::format("\"{}\" between Select Case and its first Case", statement));
    }
  }
  if (Is(words, 0, "If")) {
    if (code::IsKeyword(words.back(), "Then")) Push(Block::If, line);
  } else if (Is(words, 0, "ElseIf") || Is(words, 0, "Else")) {
    Inside(Block::If, statement, line);
  } else if (Is(words, 0, "End") && words.size() == 2) {
    for (Block block : {Block::If, Block::Select, Block::With})
      if (Is(words, 1, block == Block::Select ? "Select" : Opener(block))) Close(block, line);
  } else if (Is(words, 0, "Select") && Is(words, 1, "Case")) {
    Push(Block::Select, line);
  } else if (Is(words, 0, "Case")) {
    Inside(Block::Select, statement, line);
  } else if (Is(words, 0, "For")) {
    Push(Block::For, line);
  } else if (Is(words, 0, "Next")) {
    // "Next i, j" closes two loops.
    const size_t loops =
        1 + static_cast<size_t>(std::count(statement.begin(), statement.end(), ','));
    for (size_t i = 0; i < loops; ++i) Close(Block::For, line);
  } else if (Is(words, 0, "Do")) {
    Push(Block::Do, line);
  } else if (Is(words, 0, "Loop")) {
    Close(Block::Do, line);
  } else if (Is(words, 0, "While")) {
    Push(Block::While, line);
  } else if (Is(words, 0, "Wend")) {
    Close(Block::While, line);
  } else if (Is(words, 0, "With")) {
    Push(Block::With, line);
  }
}

void Checker::Finish() {
  for (const Conditional& c : mConditionals) Problem(c.line, "#If is not closed by #End If");
  for (const Open& o : mOpen)
    Problem(o.line, fmt::format("the {} is not closed by {}", Opener(o.block), Closer(o.block)));
}

}  // namespace

std::vector<std::string> CompileProblems(std::string_view text) {
  Checker checker;
  code::PhysicalLines lines(text);
  std::string_view physical;
  std::string logical;
  int32_t number = 0, first = 0;
  while (lines.Next(physical)) {
    ++number;
    if (logical.empty()) first = number;
    // A continued line joins the next one, which comes without its leading blanks.
    logical += logical.empty() ? physical : code::TrimLeft(physical);
    if (code::IsContinued(physical)) {
      logical.assign(code::WithoutContinuation(logical));
      continue;
    }
    const code::LineStart start = code::ReadLineStart(logical);
    if (!start.number.empty()) checker.LineNumber(start.number, first);
    code::ForEachStatement(
        start.statement, [&](std::string_view statement) { checker.Statement(statement, first); });
    logical.clear();
  }
  checker.Finish();
  return checker.problems;
}

namespace {

// One name the module declares at its level.
struct Declaration {
  std::string name;
  int32_t line;
  bool value;    // a name of procedures, variables and constants
  bool type;     // a name of types (a Type, or an Enum, which is both)
  int property;  // 0, or the kind of a Property's procedure: 1 Get, 2 Let, 3 Set
  // The #Ifs around it: each one's number and the branch it stands in.
  std::vector<std::pair<int32_t, int32_t>> branches;
};

// Whether both may be compiled together: in the same branch of every #If around both.
bool Together(const Declaration& a, const Declaration& b) {
  for (const auto& [id, branch] : a.branches)
    for (const auto& [otherId, otherBranch] : b.branches)
      if (id == otherId && branch != otherBranch) return false;
  return true;
}

class NameReader {
 public:
  void Line(std::string_view logical, int32_t line);
  std::vector<std::string> problems;

 private:
  void Declare(std::string_view name, int32_t line, bool value, bool type, int property = 0);
  void Statement(const std::vector<code::Token>& t, int32_t line);

  std::vector<Declaration> mDeclared;
  std::vector<std::pair<int32_t, int32_t>> mBranches;
  int32_t mIfs = 0;
  bool mInProcedure = false;
  enum class InBlock { None, Type, Enum } mBlock = InBlock::None;
};

void NameReader::Declare(std::string_view name, int32_t line, bool value, bool type, int property) {
  Declaration declared{std::string(name), line, value, type, property, mBranches};
  for (const Declaration& other : mDeclared) {
    if (!code::IsKeyword(other.name, declared.name) || !Together(other, declared)) continue;
    const bool meet = (value && other.value) || (type && other.type);
    if (!meet || (property != 0 && other.property != 0 && property != other.property)) continue;
    problems.push_back(
        fmt::format("line {}: {} is declared on line {} already", line, name, other.line));
    return;
  }
  mDeclared.push_back(std::move(declared));
}

void NameReader::Statement(const std::vector<code::Token>& t, int32_t line) {
  auto is = [&](size_t i, std::string_view word) {
    return i < t.size() && t[i].kind == code::TokenKind::Name && code::IsKeyword(t[i].text, word);
  };
  auto name = [&](size_t i) { return i < t.size() && code::IsName(t[i]); };
  if (t.empty()) return;
  if (mBlock != InBlock::None) {
    if (is(0, "End")) {
      mBlock = InBlock::None;
    } else if (mBlock == InBlock::Enum && name(0) && t[0].text[0] != '#') {
      Declare(code::BareName(t[0]), line, true, false);
    }
    return;
  }
  size_t i = 0;
  bool scoped = false;
  while (is(i, "Public") || is(i, "Private") || is(i, "Global") || is(i, "Friend") ||
         is(i, "Dim") || is(i, "Static")) {
    scoped = true;
    ++i;
  }
  if (is(i, "Declare")) {
    i += is(i + 1, "PtrSafe") ? 3 : 2;
    if (name(i)) Declare(code::BareName(t[i]), line, true, false);
    return;
  }
  if (is(i, "Event") && name(i + 1)) return Declare(code::BareName(t[i + 1]), line, true, false);
  if (is(i, "Enum") && name(i + 1)) {
    mBlock = InBlock::Enum;
    return Declare(code::BareName(t[i + 1]), line, true, true);
  }
  if (is(i, "Type") && name(i + 1)) {
    mBlock = InBlock::Type;
    return Declare(code::BareName(t[i + 1]), line, false, true);
  }
  if (is(i, "Const")) {
    ++i;
  } else if (!scoped) {
    return;
  }
  // The first name, then the one after each comma outside parentheses.
  int depth = 0;
  bool expectName = true;
  for (; i < t.size(); ++i) {
    if (expectName && is(i, "WithEvents")) continue;
    if (expectName && name(i)) Declare(code::BareName(t[i]), line, true, false);
    expectName = false;
    if (t[i].text == "(") ++depth;
    if (t[i].text == ")") --depth;
    if (t[i].text == "," && depth == 0) expectName = true;
  }
}

void NameReader::Line(std::string_view logical, int32_t line) {
  const std::string_view code = code::Trim(code::CodePart(logical));
  switch (code::ReadDirective(code)) {
    case code::Directive::If:
      mBranches.push_back({++mIfs, 0});
      return;
    case code::Directive::ElseIf:
    case code::Directive::Else:
      if (!mBranches.empty()) ++mBranches.back().second;
      return;
    case code::Directive::EndIf:
      if (!mBranches.empty()) mBranches.pop_back();
      return;
    default:
      break;
  }
  if (mInProcedure) {
    mInProcedure = !code::EndsProcedure(logical);
    return;
  }
  code::ProcDeclaration declaration;
  if (mBlock == InBlock::None && code::ReadProcDeclaration(code::TrimLeft(logical), declaration)) {
    const int property = declaration.kind == code::ProcKind::PropertyGet   ? 1
                         : declaration.kind == code::ProcKind::PropertyLet ? 2
                         : declaration.kind == code::ProcKind::PropertySet ? 3
                                                                           : 0;
    Declare(declaration.name, line, true, false, property);
    mInProcedure = !code::EndsProcedure(logical);
    return;
  }
  code::ForEachStatement(code::ReadLineStart(logical).statement, [&](std::string_view statement) {
    std::vector<code::Token> tokens;
    code::Scanner scanner(statement);
    for (code::Token token; scanner.Next(token);)
      if (token.kind != code::TokenKind::Comment) tokens.push_back(token);
    Statement(tokens, line);
  });
}

}  // namespace

std::vector<std::string> AmbiguousNames(std::string_view text) {
  NameReader reader;
  code::PhysicalLines lines(text);
  std::string_view physical;
  std::string logical;
  int32_t number = 0, first = 0;
  while (lines.Next(physical)) {
    ++number;
    if (logical.empty()) first = number;
    logical += logical.empty() ? physical : code::TrimLeft(physical);
    if (code::IsContinued(physical)) {
      logical.assign(code::WithoutContinuation(logical));
      continue;
    }
    reader.Line(logical, first);
    logical.clear();
  }
  return reader.problems;
}

}  // namespace testkit
