#include "platform/vb/code_shape.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"

namespace vb::code {

namespace {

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
    while (i < statement.size() && IsBlank(statement[i])) ++i;
    size_t end = i;
    while (end < statement.size() && !IsBlank(statement[end]) && statement[end] != '(') ++end;
    if (end > i) words.push_back(statement.substr(i, end - i));
    i = end;
    while (i < statement.size() && statement[i] == '(') ++i;
  }
  return words;
}

bool Is(const std::vector<std::string_view>& words, size_t at, std::string_view keyword) {
  return at < words.size() && IsKeyword(words[at], keyword);
}

bool IsAny(std::string_view word, std::initializer_list<std::string_view> keywords) {
  for (std::string_view keyword : keywords)
    if (IsKeyword(word, keyword)) return true;
  return false;
}

// Statements that stand only at module level, before the first procedure.
bool IsModuleLevel(const std::vector<std::string_view>& words) {
  if (words.empty()) return false;
  if (IsAny(words[0], {"Option", "Private", "Public", "Global", "Friend", "Declare", "Type", "Enum",
                       "Event", "Implements"}))
    return true;
  return words[0].size() > 3 && IsKeyword(words[0].substr(0, 3), "Def") &&
         IsAny(words[0],
               {"DefBool", "DefByte", "DefInt", "DefLng", "DefLngLng", "DefLngPtr", "DefCur",
                "DefSng", "DefDbl", "DefDec", "DefDate", "DefStr", "DefObj", "DefVar"});
}

// What may stand at module level besides those: Dim and Const.
bool IsDeclaration(const std::vector<std::string_view>& words) {
  return IsModuleLevel(words) || Is(words, 0, "Dim") || Is(words, 0, "Const");
}

// The labels and line numbers a procedure defines and the jumps its statements make, told at its
// End: a jump may go to a label further down.
struct ProcedureNames {
  struct Name {
    std::string name;  // a label, or a line number without its leading zeros
    int32_t line;
    bool conditional;  // under #If: another branch may define it too
  };
  struct Jump {
    std::string word;  // "GoTo", "GoSub", "Resume", "On Error GoTo", "Then"
    std::string target;
    int32_t line;
  };
  std::vector<Name> defined;
  std::vector<Jump> jumps;

  const Name* Find(std::string_view name) const {
    const bool number = !name.empty() && IsDigit(name[0]);
    for (const Name& n : defined) {
      if (number ? n.name == name : vb::EqualsNoCase(n.name, name)) return &n;
    }
    return nullptr;
  }
};

class Checker {
 public:
  // With `body`, the statements read are a procedure's, written into its body: the procedure
  // stands open around them (on line 0), and its End is none of theirs.
  Checker(Reads reads, bool body) : mProcedures(reads == Reads::kProcedures), mBody(body) {
    if (body) Push(Block::Sub, 0);
  }
  void Statement(std::string_view statement, int32_t line);
  // The label or line number that begins a logical line.
  void Defines(std::string_view name, bool number, int32_t line);
  // A line number, which labels its line: none may stand between a Select Case and its first Case.
  void LineNumber(std::string_view number, int32_t line) {
    if (!mOpen.empty() && mOpen.back().block == Block::Select && !mOpen.back().caseSeen)
      Problem(line, fmt::format("line number {} between Select Case and its first Case", number));
    Defines(number, true, line);
  }
  void Finish();
  std::vector<ShapeProblem> problems;

 private:
  void Problem(int32_t line, std::string what) { problems.push_back({line, std::move(what)}); }
  void Push(Block block, int32_t line) { mOpen.push_back({block, line, false}); }
  void Close(Block block, int32_t line);
  // A statement that belongs inside the block on top (Else of an If, Case of a Select Case).
  void Inside(Block block, std::string_view statement, int32_t line);
  const Open* Procedure() const {
    for (auto it = mOpen.rbegin(); it != mOpen.rend(); ++it)
      if (IsProcedure(it->block)) return &*it;
    return nullptr;
  }
  bool InProcedure() const { return Procedure() != nullptr; }
  // Whether a block of that kind is open inside the procedure.
  bool InsideBlock(Block block) const {
    for (auto it = mOpen.rbegin(); it != mOpen.rend() && !IsProcedure(it->block); ++it)
      if (it->block == block) return true;
    return false;
  }
  void Directive(Directive directive, int32_t line);
  // Exit statements and jumps, wherever they stand in the statement (after Then or Else too).
  void ExitsAndJumps(std::string_view statement, int32_t line);
  // At a procedure's End: every jump finds its label or line number.
  void CheckJumps();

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
  ProcedureNames mNames;
  std::vector<Token> mTokens;
  const bool mProcedures;
  const bool mBody;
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
    if (IsProcedure(block)) CheckJumps();
    return;
  }
  // A block closed that none opens is named as such, though a procedure stands open around it.
  const bool opened = std::any_of(mOpen.begin(), mOpen.end(),
                                  [block](const Open& open) { return open.block == block; });
  if (mOpen.empty() || (!opened && !IsProcedure(block)))
    return Problem(line, fmt::format("{} without {}", Closer(block), Opener(block)));
  Problem(line, fmt::format("{}, but the {} of line {} is not closed", Closer(block),
                            Opener(mOpen.back().block), mOpen.back().line));
  // Read on as though the blocks inside had been closed where they should.
  for (size_t i = mOpen.size(); i-- > 0;) {
    if (mOpen[i].block != block) continue;
    mOpen.resize(i);
    if (IsProcedure(block)) CheckJumps();
    return;
  }
}

void Checker::Inside(Block block, std::string_view statement, int32_t line) {
  if (!mOpen.empty() && mOpen.back().block == block) return;
  Problem(line, fmt::format("\"{}\" outside {}", statement, Opener(block)));
}

void Checker::Defines(std::string_view name, bool number, int32_t line) {
  if (!mProcedures || !InProcedure()) return;
  if (number) name = WithoutLeadingZeros(name);
  const bool conditional = !mConditionals.empty();
  if (const ProcedureNames::Name* first = mNames.Find(name);
      first != nullptr && !conditional && !first->conditional) {
    Problem(line, fmt::format("{} {} defined a second time (first on line {})",
                              number ? "line number" : "label", name, first->line));
    return;
  }
  mNames.defined.push_back({std::string(name), line, conditional});
}

void Checker::CheckJumps() {
  for (const ProcedureNames::Jump& jump : mNames.jumps) {
    if (mNames.Find(jump.target) != nullptr) continue;
    const bool number = IsDigit(jump.target[0]);
    Problem(jump.line, fmt::format("{} {}, but the procedure defines no {} {}", jump.word,
                                   jump.target, number ? "line number" : "label", jump.target));
  }
  mNames = {};
}

void Checker::ExitsAndJumps(std::string_view statement, int32_t line) {
  mTokens.clear();
  Scanner scanner(statement);
  for (Token t; scanner.Next(t) && t.kind != TokenKind::Comment;) mTokens.push_back(t);
  const Open* procedure = Procedure();
  for (size_t i = 0; i + 1 < mTokens.size(); ++i) {
    if (mTokens[i].kind != TokenKind::Name) continue;
    const std::string_view word = mTokens[i].text;
    const std::string_view next = mTokens[i + 1].text;
    if (IsKeyword(word, "Exit") && mProcedures) {
      for (Block block : {Block::Sub, Block::Function, Block::Property, Block::Do, Block::For}) {
        if (!IsKeyword(next, Opener(block))) continue;
        if (IsProcedure(block) && procedure != nullptr && procedure->block != block) {
          Problem(line,
                  fmt::format("Exit {} inside a {}", Opener(block), Opener(procedure->block)));
        } else if (!IsProcedure(block) && !InsideBlock(block)) {
          Problem(line, fmt::format("Exit {} outside {}", Opener(block), Opener(block)));
        }
      }
    } else if ((IsKeyword(word, "GoTo") || IsKeyword(word, "GoSub")) &&
               mTokens[i + 1].kind != TokenKind::Name && mTokens[i + 1].kind != TokenKind::Number) {
      Problem(line, fmt::format("{} {}, which is no label or line number", word, next));
    }
  }
  if (!mProcedures || procedure == nullptr) return;
  ForEachJumpTarget(mTokens, [&](const Token& t, JumpWord word) {
    const std::string_view target =
        t.kind == TokenKind::Number ? WithoutLeadingZeros(t.text) : t.text;
    // The word the jump is written with: the name before its target, or before its list.
    std::string_view shown = "On Error GoTo";
    if (word != JumpWord::OnErrorGoTo) {
      for (size_t b = static_cast<size_t>(&t - mTokens.data()); b-- > 0;) {
        if (mTokens[b].kind != TokenKind::Name) continue;
        shown = mTokens[b].text;
        break;
      }
    }
    mNames.jumps.push_back({std::string(shown), std::string(target), line});
    return true;
  });
}

void Checker::Statement(std::string_view statement, int32_t line) {
  if (const auto directive = ReadDirective(statement); directive != code::Directive::None)
    return Directive(directive, line);
  const std::vector<std::string_view> words = Words(statement);
  if (words.empty()) return;
  // The members of a Type or an Enum are names, whatever words they are ("Function As String",
  // "Sub = 2"): only a declaration whose name follows its keywords is a procedure there.
  if (!mOpen.empty() && (mOpen.back().block == Block::Type || mOpen.back().block == Block::Enum)) {
    ProcDeclaration inside;
    const bool member = words.size() == 1 || Is(words, 1, "As") || words[1][0] == '=';
    if (Is(words, 0, "End") && Is(words, 1, Opener(mOpen.back().block)))
      mOpen.pop_back();
    else if (!member && ReadProcDeclaration(statement, inside))
      Problem(line, fmt::format("a procedure inside the {} of line {}", Opener(mOpen.back().block),
                                mOpen.back().line));
    return;
  }

  ProcDeclaration declaration;
  if (mBody && ReadProcEnd(statement) != ProcKind::None) {
    return Problem(
        line, fmt::format("{}, which would end the procedure before its own End line", statement));
  }
  if (mBody && ReadProcDeclaration(statement, declaration))
    return Problem(line, fmt::format("\"{}\" inside a procedure's body", statement));
  if (ReadProcDeclaration(statement, declaration)) {
    if (!mOpen.empty())
      Problem(line, fmt::format("a procedure inside the {} of line {}", Opener(mOpen.back().block),
                                mOpen.back().line));
    const Block block = declaration.kind == ProcKind::Sub        ? Block::Sub
                        : declaration.kind == ProcKind::Function ? Block::Function
                                                                 : Block::Property;
    if (!InProcedure()) mNames = {};
    Push(block, line);
    mProcedureSeen = true;
    return;
  }
  switch (ReadProcEnd(statement)) {
    case ProcKind::Sub:
      return Close(Block::Sub, line);
    case ProcKind::Function:
      return Close(Block::Function, line);
    case ProcKind::None:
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
  // A statement begins with a keyword or a name, a [name], the dot or the "!" of a With's member,
  // or the "?" that stands for Print: a name begins with a letter.
  if (const char c = statement[0]; !IsNameStart(c) && c != '[' && c != '.' && c != '!' && c != '?')
    return Problem(line,
                   fmt::format("\"{}\" is no statement: a name begins with a letter", statement));
  ExitsAndJumps(statement, line);
  // Between Select Case and its first Case only comments may stand.
  if (!mOpen.empty() && mOpen.back().block == Block::Select && !mOpen.back().caseSeen) {
    if (Is(words, 0, "Case")) {
      mOpen.back().caseSeen = true;
    } else if (!(Is(words, 0, "End") && Is(words, 1, "Select"))) {
      Problem(line, fmt::format("\"{}\" between Select Case and its first Case", statement));
    }
  }
  if (Is(words, 0, "If")) {
    if (IsKeyword(words.back(), "Then")) Push(Block::If, line);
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
  for (const Open& o : mOpen) {
    if (mBody && o.line == 0) continue;
    Problem(o.line, fmt::format("the {} is not closed by {}", Opener(o.block), Closer(o.block)));
  }
}

std::vector<ShapeProblem> Read(std::string_view text, Checker checker) {
  NumberedLines lines(text);
  std::string_view logical;
  int32_t first = 0;
  while (lines.Next(logical, first)) {
    const LineStart start = ReadNumberedStart(logical);
    std::string_view statements = start.statement;
    if (!start.number.empty()) {
      checker.LineNumber(start.number, first);
    } else if (const std::string_view label = LabelOf(logical); !label.empty()) {
      checker.Defines(label, false, first);
      statements = statements.substr(statements.find(':') + 1);
    }
    ForEachStatement(statements,
                     [&](std::string_view statement) { checker.Statement(statement, first); });
  }
  checker.Finish();
  return checker.problems;
}

}  // namespace

std::vector<ShapeProblem> ShapeProblems(std::string_view text, Reads reads) {
  return Read(text, Checker(reads, false));
}

std::vector<ShapeProblem> BodyProblems(std::string_view statements) {
  return Read(statements, Checker(Reads::kShape, true));
}

}  // namespace vb::code
