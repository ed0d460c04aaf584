#include "formatter/text_formatter.h"

#include <algorithm>
#include <cstring>

#include "platform/vb/numbers.h"
#include "platform/vbide/code_module.h"

namespace brevanto {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr size_t npos = std::string_view::npos;
// VB accepts at most this many continuation lines in one statement.
constexpr int32_t kMaxContinuations = 24;

// The keywords the level rules look up, in the order of the rule table.
// clang-format off
enum Keyword : int {
  kFunction, kSub, kProperty, kWith, kFor, kDo, kIf, kElse, kElseIf, kCase, kNext, kLoop,
  kEndFunction, kEndSub, kEndProperty, kEndIf, kEndWith, kEndSelect, kSelectCase,
  kPrivateFunction, kPublicFunction, kFriendFunction, kStaticFunction, kPrivateSub, kPublicSub,
  kFriendSub, kStaticSub, kPrivateStatic, kPublicStatic, kFriendStatic, kPrivateProperty,
  kPublicProperty, kFriendProperty, kStaticProperty,
  kKeywordCount
};
constexpr int kFirstWordKeywords = kEndFunction;

// The enum names the entries of the formatter's keyword list.
static_assert(kLevelKeywords.size() == kKeywordCount);
static_assert(kLevelKeywords[kEndFunction] == "END FUNCTION" &&
              kLevelKeywords[kStaticProperty] == "STATIC PROPERTY");

// Words that are never labels, though they stand alone before a colon.
constexpr std::string_view kNotLabels[] = {
    "AND",     "ARRAY",  "BOOLEAN", "BYTE",     "CASE",    "CALL",     "CHARACTERS", "CURRENCY",
    "DATE",    "DECIMAL", "DIM",    "DO",       "DOUBLE",  "ELSE",     "ELSEIF",     "END",
    "EQV",     "EXIT",   "FALSE",   "FRIEND",   "FUNCTION", "FOR",     "GOTO",       "IF",
    "INTEGER", "IS",     "IN",      "IMP",      "LONG",    "LOOP",     "MOD",        "NEXT",
    "NOT",     "NULL",   "OBJECT",  "OR",       "PRESERVE", "PRIVATE", "PROPERTY",   "PUBLIC",
    "REDIM",   "SELECT", "SINGLE",  "STATIC",   "STOP",    "STRING",   "SUB",        "TRUE",
    "TYPE",    "VARIANT", "WITH",   "XOR",
};
// clang-format on

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Keyword comparison: the keywords are ASCII, so a word equals one without regard to case only
// when it is ASCII too.
bool EqualsUpper(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Upper(word[i]) != upper[i]) return false;
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Leading and trailing blanks and tabs: the formatter writes its own indentation, and the tabs
// of continuation lines it wrote earlier must not stay behind when it joins them again.
std::string_view TrimWs(std::string_view s) {
  size_t first = 0;
  while (first < s.size() && IsBlank(s[first])) ++first;
  size_t last = s.size();
  while (last > first && IsBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

std::string_view TrimWsRight(std::string_view s) {
  size_t last = s.size();
  while (last > 0 && IsBlank(s[last - 1])) --last;
  return s.substr(0, last);
}

bool IsIdentByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         u >= 0x80;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int32_t Utf8Length(std::string_view s) {
  int32_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The closing "#" of a date literal that opens at `hash`, npos when no date literal opens
// there. A "#" right after a name or number is a type suffix; "#1" of a file number is no date
// because its text runs into something a date cannot hold.
size_t DateLiteralEnd(std::string_view s, size_t hash) {
  if (hash > 0 && (IsIdentByte(s[hash - 1]) || s[hash - 1] == ']' || s[hash - 1] == ')'))
    return npos;
  bool digit = false;
  size_t j = hash + 1;
  for (; j < s.size() && s[j] != '#'; ++j) {
    char c = s[j];
    if (IsDigit(c)) {
      digit = true;
    } else if (!IsAlnum(c) && c != ' ' && c != '/' && c != ':' && c != ',' && c != '.' &&
               c != '-') {
      return npos;
    }
  }
  if (j >= s.size() || j == hash + 1 || !digit) return npos;
  if (!IsAlnum(s[hash + 1]) || !IsAlnum(s[j - 1])) return npos;
  return j;
}

// What a pass over one line finds: where its comment starts and at which colons its statements
// are joined.
struct LineScan {
  size_t comment = npos;
  bool rem = false;            // the comment is a Rem statement
  bool remAfterColon = false;  // ... that a colon separated from the statement before it
};

// Statements start at the beginning of the line, after a line number, after a separating
// colon, after Else, and after Then and Else of a one-line If. Once a statement is an If (or
// ElseIf) the rest of the line belongs to it: a one-line If runs everything after its Then
// only when its condition holds, so nothing after it may be split off.
void ScanLine(std::string_view line, LineScan& scan, std::vector<size_t>& splits) {
  bool inString = false;
  bool expect = true;
  bool fromColon = false;
  bool ifMode = false;
  bool first = true;
  size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    char c = line[i];
    if (inString) {
      if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      expect = first = false;
      ++i;
      continue;
    }
    if (c == '\'') {
      scan.comment = i;
      return;
    }
    if (c == ':') {
      if (i + 1 < n && line[i + 1] == '=') {
        i += 2;
        expect = first = false;
        continue;
      }
      if (!ifMode) splits.push_back(i);
      expect = fromColon = true;
      first = false;
      ++i;
      continue;
    }
    if (c == '[') {
      size_t close = line.find(']', i + 1);
      i = close == npos ? i + 1 : close + 1;
      expect = first = false;
      continue;
    }
    if (c == '#') {
      size_t end = DateLiteralEnd(line, i);
      if (end != npos) {
        i = end + 1;
        expect = false;
      } else {
        ++i;
      }
      first = false;
      continue;
    }
    if (IsIdentByte(c)) {
      size_t j = i;
      while (j < n && IsIdentByte(line[j])) ++j;
      std::string_view word = line.substr(i, j - i);
      if (expect) {
        if (EqualsUpper(word, "REM")) {
          scan.comment = i;
          scan.rem = true;
          scan.remAfterColon = fromColon;
          return;
        }
        bool number = std::all_of(word.begin(), word.end(), IsDigit);
        if (first && number) {
          // A line number: the statement follows.
        } else if (EqualsUpper(word, "IF") || EqualsUpper(word, "ELSEIF")) {
          ifMode = true;
          expect = false;
        } else if (EqualsUpper(word, "ELSE")) {
          fromColon = false;
        } else {
          expect = false;
        }
      } else if (ifMode && (EqualsUpper(word, "THEN") || EqualsUpper(word, "ELSE"))) {
        expect = true;
        fromColon = false;
      }
      first = false;
      i = j;
      continue;
    }
    expect = first = false;
    ++i;
  }
}

// The pieces of a code text between the splitting colons, trimmed, empty ones left out.
template <typename Sink>
void SplitAt(std::string_view code, const std::vector<size_t>& splits, Sink&& sink) {
  size_t from = 0;
  for (size_t at : splits) {
    std::string_view piece = TrimWs(code.substr(from, at - from));
    if (!piece.empty()) sink(piece);
    from = at + 1;
  }
  std::string_view piece = TrimWs(code.substr(from));
  if (!piece.empty()) sink(piece);
}

// The blanks where a statement may be cut: outside string and date literals and bracketed
// names, and only the last of several blanks in a row, so that no piece begins with a blank.
struct Cut {
  size_t byte;
  int32_t character;
};
void CutPoints(std::string_view s, std::vector<Cut>& cuts) {
  cuts.clear();
  bool inString = false;
  int32_t character = 0;
  size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    if (inString) {
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[') {
      size_t close = s.find(']', i + 1);
      if (close != npos) {
        character += Utf8Length(s.substr(i + 1, close - i));
        i = close;
      }
    } else if (c == '#') {
      size_t end = DateLiteralEnd(s, i);
      if (end != npos) {
        character += Utf8Length(s.substr(i + 1, end - i));
        i = end;
      }
    } else if (c == ' ' && (i + 1 >= n || s[i + 1] != ' ')) {
      cuts.push_back({i, character});
    }
    ++character;
  }
}

bool IsLineNumber(std::string_view word) {
  if (word.empty()) return false;
  char c = word.front();
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '[') return false;
  return vb::IsNumeric(word);
}

bool IsLabelWord(std::string_view text) {
  if (text.find(' ') != npos || text.find('.') != npos) return false;
  for (std::string_view word : kNotLabels)
    if (EqualsUpper(text, word)) return false;
  return true;
}

// The number of loops a Next closes: one per name it lists, one when it lists none.
int32_t LoopsClosed(std::string_view next) {
  int32_t count = 1;
  int depth = 0;
  bool inString = false;
  for (char c : next) {
    if (inString) {
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      ++count;
    }
  }
  return count;
}

// The logical lines of a text, one at a time: continued lines joined (" _" before a line break
// becomes one blank and the next line follows without its surrounding blanks), every line
// trimmed, empty lines left out. A line stays valid until the second call after the one that
// gave it, so that a caller can look one line ahead.
class LogicalLines {
 public:
  explicit LogicalLines(std::string_view code) : mCode(code) {}

  bool Next(std::string_view& line) {
    while (!mDone) {
      std::string* open = nullptr;
      std::string_view found;
      while (true) {
        size_t end = mCode.find(kCrLf, mPos);
        bool lineBreak = end != npos;
        std::string_view raw = mCode.substr(mPos, lineBreak ? end - mPos : npos);
        if (lineBreak) {
          mPos = end + kCrLf.size();
        } else {
          mDone = true;
        }
        // Blanks after the underscore do not stop a continuation, as the editor drops them.
        std::string_view piece = open ? TrimWs(raw) : TrimWsRight(raw);
        if (lineBreak && piece.size() >= 2 && piece.substr(piece.size() - 2) == " _") {
          if (!open) {
            open = &mJoined[mTurn];
            mTurn ^= 1;
            open->clear();
          }
          *open += piece.substr(0, piece.size() - 1);
          continue;
        }
        if (open) {
          *open += piece;
          found = TrimWs(*open);
        } else {
          found = TrimWs(piece);
        }
        break;
      }
      if (!found.empty()) {
        line = found;
        return true;
      }
    }
    return false;
  }

 private:
  std::string_view mCode;
  size_t mPos = 0;
  bool mDone = false;
  std::string mJoined[2];
  int mTurn = 0;
};

void AppendLineBreaks(std::string& out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out += kCrLf;
}

}  // namespace

struct TextFormatter::Statement {
  std::string_view label;  // a line number or a word ending with ":"; empty when none
  std::string_view text;   // the statement without its label
  int32_t before = 0;
  int32_t after = 0;
};

TextFormatter::TextFormatter(const FormatTextOptions& options,
                             const std::vector<FormatTextRecord>& records, int32_t tabWidth)
    : mOptions(options), mRecords(records), mTabWidth(tabWidth < 1 ? 4 : tabWidth) {
  for (int k = 0; k < kKeywordCount; ++k) {
    Rule& rule = mRules[k];
    rule.applies = LookUpBeforeAfter(mRecords, mOptions.chkInsertBlank, kLevelKeywords[k],
                                     rule.before, rule.after);
  }
}

bool TextFormatter::ReturnBeforeAfter(std::string_view keyword, int32_t& before,
                                      int32_t& after) const {
  return LookUpBeforeAfter(mRecords, mOptions.chkInsertBlank, keyword, before, after);
}

int32_t TextFormatter::LevelWidth(int32_t level) const {
  if (mOptions.OptSpaceCharacters) return level * mOptions.txtPcs;
  if (mOptions.OptTabChfracters) return level * mTabWidth;
  return 0;
}

void TextFormatter::Analyse(std::string_view text, Statement& s, int32_t& level, int32_t& next,
                            ErrMarkerState marker) const {
  text = TrimWs(text);
  s = Statement();
  if (!text.empty() && text.front() != ' ' && text.front() != '#') {
    std::string_view word = text.substr(0, text.find(' '));
    if (IsLineNumber(word) || word.back() == ':') {
      s.label = word;
      text = TrimWs(text.substr(word.size()));
    }
  }
  s.text = text;
  if (!text.empty()) ApplyRules(text, s, level, next, marker);
  if (level < 0) level = 0;
}

void TextFormatter::ApplyRules(std::string_view text, Statement& s, int32_t& level, int32_t& next,
                               ErrMarkerState marker) const {
  size_t blank = text.find(' ');
  std::string_view first = text.substr(0, blank);
  int keyword = -1;
  for (int k = 0; k < kFirstWordKeywords; ++k) {
    if (EqualsUpper(first, kLevelKeywords[k])) {
      keyword = k;
      break;
    }
  }
  if (keyword < 0 && (EqualsUpper(first, "END") || EqualsUpper(first, "SELECT") ||
                      EqualsUpper(first, "PRIVATE") || EqualsUpper(first, "PUBLIC") ||
                      EqualsUpper(first, "FRIEND") || EqualsUpper(first, "STATIC"))) {
    size_t second = blank == npos ? npos : text.find(' ', blank + 1);
    std::string_view two = text.substr(0, second);
    for (int k = kFirstWordKeywords; k < kKeywordCount; ++k) {
      if (EqualsUpper(two, kLevelKeywords[k])) {
        keyword = k;
        break;
      }
    }
  }
  if (keyword == kEndFunction || keyword == kEndSub || keyword == kEndProperty)
    marker.Found = false;
  if (keyword < 0 || !mRules[keyword].applies) return;

  const Rule& rule = mRules[keyword];
  s.before = rule.before;
  s.after = rule.after;
  int32_t caseStep = mOptions.chkIndentCase ? 2 : 1;
  switch (keyword) {
    case kWith:
    case kFor:
    case kDo:
      level = next;
      ++next;
      break;
    case kIf:
      level = next;
      if (text.size() >= 5 && EqualsUpper(text.substr(text.size() - 5), " THEN")) ++next;
      break;
    case kElse:
    case kElseIf:
    case kCase:
      level = next - 1;
      break;
    case kNext:
      next -= LoopsClosed(text.substr(first.size()));
      level = next;
      break;
    case kLoop:
    case kEndIf:
    case kEndWith:
      --next;
      level = next;
      break;
    case kEndFunction:
    case kEndSub:
    case kEndProperty:
      level = 0;
      next = 0;
      break;
    case kEndSelect:
      next -= caseStep;
      level = next;
      break;
    case kSelectCase:
      level = next;
      next += caseStep;
      break;
    default:  // procedure declarations
      level = 0;
      next = mOptions.chkIndentEntire ? 1 : 0;
      if (marker.Found) {
        marker.BlankLines = s.before;
        s.before = 0;
      }
      break;
  }
}

void TextFormatter::AppendIndent(std::string& out, std::string_view label, int32_t width) const {
  if (label.empty()) {
    out.append(static_cast<size_t>(width), ' ');
    return;
  }
  int32_t length = Utf8Length(label);
  out += label;
  out.append(static_cast<size_t>(length > width ? 1 : std::max(1, width - length)), ' ');
}

bool TextFormatter::AppendWrapped(std::string& out, size_t indentStart,
                                  std::string_view statement) const {
  size_t indentEnd = out.size();
  if (!mOptions.chkEnableCodeLines || mOptions.OptCompactWrapped) {
    out += statement;
    return false;
  }
  int32_t w = Utf8Length(std::string_view(out).substr(indentStart));
  int32_t limit = mOptions.txtCharacrers;
  if (w + Utf8Length(statement) < limit) {
    out += statement;
    return false;
  }

  thread_local std::vector<Cut> cuts;
  CutPoints(statement, cuts);
  size_t rByte = 0;
  int32_t rChar = 0;
  size_t k = 0;
  int32_t pieces = 0;
  while (rByte < statement.size()) {
    while (k < cuts.size() && cuts[k].byte < rByte) ++k;
    size_t accepted = npos;
    size_t j = k;
    while (j < cuts.size() && w + (cuts[j].character - rChar + 1) + 1 < limit) accepted = j++;
    if (pieces > 0) {
      out.append(static_cast<size_t>(w), ' ');
      out.append(static_cast<size_t>(std::max<int16_t>(mOptions.txtAdditionalTabs, 0)), '\t');
    }
    const Cut* cut = nullptr;
    if (accepted != npos) {
      cut = &cuts[accepted];
      out += statement.substr(rByte, cut->byte - rByte + 1);
      out += '_';
    } else if (j < cuts.size()) {
      cut = &cuts[j];
      out += statement.substr(rByte, cut->byte - rByte);
      out += " _";
    } else {
      out += statement.substr(rByte);
    }
    out += kCrLf;
    ++pieces;
    if (!cut) break;
    rByte = cut->byte + 1;
    rChar = cut->character + 1;
  }
  if (pieces - 1 > kMaxContinuations) {
    // More continuation lines than VB accepts in one statement: leave it on one line.
    out.resize(indentEnd);
    out += statement;
    return false;
  }
  return true;
}

void TextFormatter::AppendStatement(std::string& out, const Statement& s, int32_t level,
                                    std::string_view commentSeparator,
                                    std::string_view comment) const {
  AppendLineBreaks(out, s.before);
  bool endsWithBreak = false;
  if (s.text.empty()) {
    out += s.label;
  } else {
    size_t indentStart = out.size();
    AppendIndent(out, s.label, LevelWidth(level));
    endsWithBreak = AppendWrapped(out, indentStart, s.text);
  }
  // A trailing comment stays on the line where its statement ends, so that formatting the
  // result again finds it where it left it.
  if (!comment.empty()) {
    if (endsWithBreak) out.resize(out.size() - kCrLf.size());
    out += commentSeparator;
    out += comment;
    if (endsWithBreak) out += kCrLf;
  }
  AppendLineBreaks(out, s.after);
}

std::string TextFormatter::CheckTextInKey(std::string& statement, int32_t& level, int32_t& next,
                                          ErrMarkerState marker) const {
  Statement s;
  Analyse(statement, s, level, next, marker);
  std::string out;
  AppendStatement(out, s, level, {}, {});
  statement = std::string(s.text);
  return out;
}

std::string TextFormatter::RunLineWrapping(std::string_view indent,
                                           std::string_view statement) const {
  std::string out(indent);
  AppendWrapped(out, 0, statement);
  return out;
}

std::string TextFormatter::Format(std::string_view code, ErrMarkerState marker,
                                  bool markerAbove) const {
  marker.Found = markerAbove;
  marker.BlankLines = 0;

  LogicalLines reader(code);
  std::string_view line;
  std::string_view upcoming;
  bool hasUpcoming = reader.Next(upcoming);
  if (!hasUpcoming) return std::string(code);

  std::string out;
  // Indentation and blank lines make the result longer than the code; room for twice its size
  // saves copying the result as it grows.
  out.reserve(code.size() * 2 + 64);
  int32_t level = 0;
  int32_t next = 0;
  std::vector<size_t> splits;
  std::vector<std::string_view> pieces;
  while (hasUpcoming) {
    line = upcoming;
    hasUpcoming = reader.Next(upcoming);
    LineScan scan;
    splits.clear();
    ScanLine(line, scan, splits);
    std::string_view code = scan.comment == npos ? line : line.substr(0, scan.comment);
    std::string_view comment =
        scan.comment == npos ? std::string_view() : line.substr(scan.comment);

    if (!scan.rem && comment.size() >= 12 && EqualsUpper(comment.substr(0, 12), "'ERRMARKER: ")) {
      // The blank lines that belong before the procedure go above its marker line.
      marker.Found = true;
      marker.BlankLines = 0;
      if (hasUpcoming) {
        Statement scratch;
        int32_t scratchLevel = level;
        int32_t scratchNext = next;
        Analyse(upcoming, scratch, scratchLevel, scratchNext, marker);
      }
      AppendLineBreaks(out, marker.BlankLines);
    }

    pieces.clear();
    bool isArray = code.find(':') != npos;
    if (isArray) {
      SplitAt(code, splits, [&](std::string_view p) { pieces.push_back(p); });
    } else {
      std::string_view p = TrimWs(code);
      if (!p.empty()) pieces.push_back(p);
    }

    if (pieces.empty()) {
      // A comment alone stands at the current level; a line of nothing but colons goes.
      if (!comment.empty()) {
        AppendIndent(out, {}, LevelWidth(std::max(level, 0)));
        out += comment;
        out += kCrLf;
      }
      continue;
    }

    // A Rem statement that a colon separated from the statement before it goes on a line of
    // its own, like every statement split off: written after the statement with its colon, it
    // would turn a one-word statement at the start of a line into a label.
    Statement s;
    size_t k = 0;
    if (isArray && IsLabelWord(pieces[0])) {
      out += pieces[0];
      out += ':';
      k = 1;
      if (pieces.size() == 1 && !comment.empty()) {
        out += ' ';
        out += comment;
      }
    }
    for (; k < pieces.size(); ++k) {
      if (k > 0) out += kCrLf;
      Analyse(pieces[k], s, level, next, marker);
      bool last = k + 1 == pieces.size();
      std::string_view written = s.text.empty() ? s.label : s.text;
      bool ownLine = scan.rem && scan.remAfterColon && (written.empty() || written.back() != ':');
      AppendStatement(out, s, level, " ", last && !ownLine ? comment : std::string_view());
      level = next;
      if (last && ownLine) {
        out += kCrLf;
        AppendIndent(out, {}, LevelWidth(std::max(level, 0)));
        out += comment;
      }
    }
    out += kCrLf;
  }
  return out;
}

int32_t ProcessingCommentarary(std::string_view line) {
  LineScan scan;
  std::vector<size_t> splits;
  ScanLine(line, scan, splits);
  return scan.comment == npos ? 0 : Utf8Length(line.substr(0, scan.comment)) + 1;
}

ColonSplit ProcessingColon(std::string_view code) {
  ColonSplit result;
  if (code.find(':') == npos) {
    std::string_view p = TrimWs(code);
    if (!p.empty()) result.Statements.emplace_back(p);
    return result;
  }
  LineScan scan;
  std::vector<size_t> splits;
  ScanLine(code, scan, splits);
  result.IsArray = true;
  SplitAt(code, splits, [&](std::string_view p) { result.Statements.emplace_back(p); });
  return result;
}

bool CheckTextLabel(std::string& text) {
  text = std::string(TrimWs(text));
  return IsLabelWord(text);
}

std::vector<std::string> DeleteNullLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string_view t = TrimWs(line);
    if (!t.empty()) out.emplace_back(t);
  }
  return out;
}

int32_t ProcessingSpace(std::string_view text, int32_t start) {
  if (start < 1) start = 1;
  // The byte where character `start` begins.
  size_t byte = 0;
  for (int32_t c = 1; byte < text.size(); ++byte) {
    if ((static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80) continue;
    if (c == start) break;
    ++c;
  }
  std::string_view rest = text.substr(std::min(byte, text.size()));
  bool inString = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (inString) {
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[') {
      size_t close = rest.find(']', i + 1);
      if (close != npos) i = close;
    } else if (c == '#') {
      size_t end = DateLiteralEnd(rest, i);
      if (end != npos) i = end;
    } else if (c == ' ') {
      return start - 1 + Utf8Length(rest.substr(0, i)) + 1;
    }
  }
  return 0;
}

}  // namespace brevanto
