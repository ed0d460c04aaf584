#include "formatter/text_formatter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/system/memory.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/numbers.h"
#include "platform/vbide/code_module.h"

namespace brevanto {
namespace {

namespace code = vb::code;
using code::kCrLf;
using code::npos;
// VB accepts at most this many continuation lines in one statement.
constexpr int32_t kMaxContinuations = 24;
// The widest indentation the formatter writes, in columns: 32 levels of four, well past the right
// edge of a code window, and an eighth of the longest line the IDE loads.
constexpr int32_t kDeepestIndent = 128;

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

// The enum names the entries of the formatter's keyword list.
static_assert(kLevelKeywords.size() == kKeywordCount);
static_assert(kLevelKeywords[kEndFunction] == "END FUNCTION" &&
              kLevelKeywords[kStaticProperty] == "STATIC PROPERTY");

// The words the keywords are made of, each once: "FUNCTION", "SUB", ..., "END", "SELECT", ...
constexpr size_t kWordCount = 18;
constexpr auto kWords = [] {
  std::array<std::string_view, kWordCount> words{};
  size_t count = 0;
  auto add = [&](std::string_view word) {
    for (size_t i = 0; i < count; ++i)
      if (words[i] == word) return;
    words[count++] = word;
  };
  for (std::string_view k : kLevelKeywords) {
    const size_t blank = k.find(' ');
    add(k.substr(0, blank));
    if (blank != std::string_view::npos) add(k.substr(blank + 1));
  }
  if (count != kWordCount) throw "the keywords are made of another number of words";
  return words;
}();

constexpr int WordIndex(std::string_view word) {
  for (size_t i = 0; i < kWordCount; ++i)
    if (kWords[i] == word) return static_cast<int>(i);
  return -1;
}

// The keyword each word is alone, or that two words make together; -1 where there is none.
struct KeywordTable {
  std::array<int8_t, kWordCount> alone{};
  std::array<std::array<int8_t, kWordCount>, kWordCount> pair{};
};
constexpr KeywordTable kKeywordTable = [] {
  KeywordTable t{};
  for (auto& k : t.alone) k = -1;
  for (auto& row : t.pair)
    for (auto& k : row) k = -1;
  for (int k = 0; k < kKeywordCount; ++k) {
    const std::string_view both = kLevelKeywords[k];
    const size_t blank = both.find(' ');
    if (blank == std::string_view::npos) {
      t.alone[WordIndex(both)] = static_cast<int8_t>(k);
    } else {
      t.pair[WordIndex(both.substr(0, blank))][WordIndex(both.substr(blank + 1))] =
          static_cast<int8_t>(k);
    }
  }
  return t;
}();

// A word of at most eight characters as one number, each byte with the bit that tells an ASCII
// letter's case set: a name and a keyword word of letters alone have the same number just when
// they are the same word without regard to case.
constexpr uint64_t Folded(std::string_view word) {
  uint64_t folded = 0;
  for (size_t i = 0; i < word.size(); ++i)
    folded |= uint64_t{static_cast<unsigned char>(word[i] | 0x20)} << (8 * i);
  return folded;
}

// The keyword words by their length, as their numbers.
struct FoldedWords {
  std::array<std::array<uint64_t, kWordCount>, 9> byLength{};
  std::array<std::array<int8_t, kWordCount>, 9> index{};
  std::array<size_t, 9> count{};
};
constexpr FoldedWords kFoldedWords = [] {
  FoldedWords f{};
  for (size_t i = 0; i < kWordCount; ++i) {
    const size_t length = kWords[i].size();
    if (length >= f.count.size()) throw "a keyword word is longer than eight letters";
    f.byLength[length][f.count[length]] = Folded(kWords[i]);
    f.index[length][f.count[length]++] = static_cast<int8_t>(i);
  }
  return f;
}();

// Which of the keywords' words a name is, without regard to case; -1 for any other name.
int KeywordWord(std::string_view name) {
  const size_t length = name.size();
  if (length >= kFoldedWords.count.size()) return -1;
  const uint64_t folded = Folded(name);
  for (size_t i = 0; i < kFoldedWords.count[length]; ++i)
    if (kFoldedWords.byLength[length][i] == folded) return kFoldedWords.index[length][i];
  return -1;
}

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

// Keywords are ASCII: a word holding any other letter is never one.
bool EqualsUpper(std::string_view word, std::string_view upper) {
  return code::IsKeyword(word, upper);
}

int32_t Utf8Length(std::string_view s) {
  int32_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The first word of a statement: up to the first blank or tab.
std::string_view FirstWord(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && !code::IsBlank(text[i])) ++i;
  return text.substr(0, i);
}

// The name that a text begins with, empty when it begins otherwise.
std::string_view LeadingName(std::string_view text) {
  if (text.empty() || !code::IsNameStart(text[0])) return {};
  size_t i = 1;
  while (i < text.size() && code::IsNameChar(text[i])) ++i;
  return text.substr(0, i);
}

// The pieces of a code text between the splitting colons, trimmed, empty ones left out.
template <typename Sink>
void SplitAt(std::string_view text, const std::vector<size_t>& splits, Sink&& sink) {
  size_t from = 0;
  for (size_t at : splits) {
    std::string_view piece = code::Trim(text.substr(from, at - from));
    if (!piece.empty()) sink(piece);
    from = at + 1;
  }
  std::string_view piece = code::Trim(text.substr(from));
  if (!piece.empty()) sink(piece);
}

// The blanks where a statement may be cut: those between its tokens, never inside a string or
// date literal or a bracketed name, and only the last of several blanks in a row, so that no
// piece begins with a blank.
struct Cut {
  size_t byte;
  int32_t character;
};
void CutPoints(std::string_view s, std::vector<Cut>& cuts) {
  cuts.clear();
  int32_t character = 0;
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    if (c == ' ') {
      if (i + 1 >= n || !code::IsBlank(s[i + 1])) cuts.push_back({i, character});
    } else if (c == '"' || c == '[' || c == '#') {
      size_t end = code::LiteralEnd(s, i);
      if (end > i + 1) {
        character += Utf8Length(s.substr(i + 1, end - i - 1));
        i = end - 1;
      }
    }
    ++character;
  }
}

// The blanks where a comment may be cut when it cannot stand on one line: any blank after its
// first character that is followed by something else than a blank.
void CommentCutPoints(std::string_view s, std::vector<Cut>& cuts) {
  cuts.clear();
  int32_t character = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (i > 0 && s[i] == ' ' && i + 1 < s.size() && !code::IsBlank(s[i + 1]))
      cuts.push_back({i, character});
    ++character;
  }
}

bool IsLineNumber(std::string_view word) {
  if (word.empty()) return false;
  char c = word.front();
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '[') return false;
  // Digits alone, the line numbers of real code, need no numeric conversion.
  if (std::all_of(word.begin(), word.end(), code::IsDigit)) return true;
  return vb::IsNumeric(word);
}

bool IsLabelWord(std::string_view text) {
  if (text.find_first_of(" \t.") != npos) return false;
  for (std::string_view word : kNotLabels)
    if (EqualsUpper(text, word)) return false;
  return true;
}

// The number of loops a Next closes: one per name it lists, one when it lists none.
int32_t LoopsClosed(std::string_view next) {
  int32_t count = 1;
  int depth = 0;
  code::Scanner scanner(next);
  code::Token t;
  while (scanner.Next(t)) {
    if (t.kind != code::TokenKind::Other) continue;
    if (t.text == "(") {
      ++depth;
    } else if (t.text == ")") {
      --depth;
    } else if (t.text == "," && depth == 0) {
      ++count;
    }
  }
  return count;
}

// The longest line, in characters, that `out` holds from `from` on; 0 when none can be longer
// than the IDE allows.
int32_t LongestLine(std::string_view out, size_t from) {
  if (out.size() - from <= code::kMaxLineLength) return 0;
  int32_t longest = 0;
  code::PhysicalLines lines(out.substr(from));
  std::string_view line;
  while (lines.Next(line)) longest = std::max(longest, Utf8Length(line));
  return longest;
}

bool TooLong(std::string_view out, size_t from) {
  return LongestLine(out, from) > static_cast<int32_t>(code::kMaxLineLength);
}

// Appends the text after the indentation that `out` holds from `indentStart`, cut at `cuts` so
// that no line, the last one with `tail` more characters, exceeds the IDE's limit where a cut
// allows it; continuation lines begin with that indentation and `tabs` tabs.
void AppendCut(std::string& out, size_t indentStart, std::string_view text,
               const std::vector<Cut>& cuts, int32_t tail, int32_t tabs) {
  const int32_t limit = static_cast<int32_t>(code::kMaxLineLength);
  const int32_t w = Utf8Length(std::string_view(out).substr(indentStart));
  const int32_t total = Utf8Length(text);
  size_t rByte = 0;
  int32_t rChar = 0;
  size_t k = 0;
  for (bool first = true;; first = false) {
    const int32_t prefix = first ? w : w + tabs;
    const bool restFits = prefix + (total - rChar) + tail <= limit;
    while (k < cuts.size() && cuts[k].byte < rByte) ++k;
    // The furthest cut whose piece fits with its "_"; when none does, the nearest one.
    size_t accepted = npos;
    if (!restFits) {
      accepted = k < cuts.size() ? k : npos;
      for (size_t j = k; j < cuts.size() && prefix + (cuts[j].character - rChar + 1) + 1 <= limit;
           ++j)
        accepted = j;
    }
    if (!first) {
      // A continued line that no cut lets fit at its indentation (a long literal, say) moves
      // left as far as the limit asks.
      const int32_t piece =
          accepted == npos ? total - rChar + tail : cuts[accepted].character - rChar + 2;
      const int32_t room = std::max(0, limit - piece);
      const int32_t lineTabs = std::min(tabs, room);
      out.append(static_cast<size_t>(std::min(w, room - lineTabs)), ' ');
      out.append(static_cast<size_t>(lineTabs), '\t');
    }
    if (accepted == npos) break;
    const Cut& cut = cuts[accepted];
    out += text.substr(rByte, cut.byte - rByte + 1);
    out += '_';
    out += kCrLf;
    rByte = cut.byte + 1;
    rChar = cut.character + 1;
  }
  out += text.substr(rByte);
}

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

inline int32_t TextFormatter::LevelWidth(int32_t level) const {
  int32_t step = 0;
  if (mOptions.OptSpaceCharacters) {
    step = mOptions.txtPcs;
  } else if (mOptions.OptTabChfracters) {
    step = mTabWidth;
  }
  if (level <= 0 || step <= 0) return 0;
  // Code nested deeper stands at the deepest whole level within that width: every statement
  // keeps the rest of the IDE's line, and the result grows with the code, not with the square of
  // how deep it nests.
  if (step > kDeepestIndent) return kDeepestIndent;
  return std::min(level, kDeepestIndent / step) * step;
}

inline void TextFormatter::Analyse(std::string_view text, Statement& s, int32_t& level,
                                   int32_t& next, ErrMarkerState marker, bool member) const {
  text = code::Trim(text);
  s = Statement();
  if (!text.empty() && text.front() != '#') {
    // A line number ends at a blank or a tab.
    std::string_view word = FirstWord(text);
    if (IsLineNumber(word) || word.back() == ':') {
      s.label = word;
      text = code::TrimLeft(text.substr(word.size()));
    }
  }
  s.text = text;
  if (!text.empty() && !member) ApplyRules(text, s, level, next, marker);
  if (level < 0) level = 0;
}

inline void TextFormatter::ApplyRules(std::string_view text, Statement& s, int32_t& level,
                                      int32_t& next, ErrMarkerState marker) const {
  // The keywords are the statement's first names as the reader reads them, so that "If(a) Then"
  // opens a block as "If (a) Then" does.
  std::string_view first = LeadingName(text);
  if (first.empty()) return;
  const int firstWord = KeywordWord(first);
  if (firstWord < 0) return;
  int keyword = kKeywordTable.alone[firstWord];
  if (keyword < 0) {
    // The first word of a two-word keyword ("END", "SELECT", "PRIVATE" ...).
    std::string_view second = LeadingName(code::TrimLeft(text.substr(first.size())));
    const int secondWord = second.empty() ? -1 : KeywordWord(second);
    if (secondWord >= 0) keyword = kKeywordTable.pair[firstWord][secondWord];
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
    case kIf: {
      // A block If ends with its Then; a one-line If has its statements after it.
      level = next;
      size_t end = text.size();
      size_t start = end;
      while (start > 0 && code::IsNameChar(text[start - 1])) --start;
      if (start > first.size() && code::IsBlank(text[start - 1]) &&
          EqualsUpper(text.substr(start, end - start), "THEN"))
        ++next;
      break;
    }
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

inline void TextFormatter::AppendIndent(std::string& out, std::string_view label,
                                        int32_t width) const {
  if (label.empty()) {
    out.append(static_cast<size_t>(width), ' ');
    return;
  }
  int32_t length = Utf8Length(label);
  out += label;
  out.append(static_cast<size_t>(length > width ? 1 : std::max(1, width - length)), ' ');
}

inline bool TextFormatter::AppendWrapped(std::string& out, size_t indentStart,
                                         std::string_view statement) const {
  size_t indentEnd = out.size();
  if (!mOptions.chkEnableCodeLines || mOptions.OptCompactWrapped) {
    out += statement;
    return false;
  }
  int32_t limit = mOptions.txtCharacrers;
  // A line of fewer bytes than the limit has fewer characters too.
  const size_t indentBytes = out.size() - indentStart;
  if (indentBytes + statement.size() < static_cast<size_t>(std::max(limit, 0))) {
    out += statement;
    return false;
  }
  int32_t w = Utf8Length(std::string_view(out).substr(indentStart));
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

inline bool TextFormatter::AppendLaid(std::string& out, const Statement& s, int32_t level,
                                      std::string_view separator, std::string_view comment,
                                      bool withinLimit) const {
  bool endsWithBreak = false;
  if (s.text.empty()) {
    out += s.label;
  } else {
    size_t indentStart = out.size();
    AppendIndent(out, s.label, LevelWidth(level));
    if (!withinLimit) {
      endsWithBreak = AppendWrapped(out, indentStart, s.text);
    } else {
      thread_local std::vector<Cut> cuts;
      CutPoints(s.text, cuts);
      int32_t tail = comment.empty() ? 0 : Utf8Length(separator) + Utf8Length(comment);
      AppendCut(out, indentStart, s.text, cuts, tail,
                std::max<int16_t>(mOptions.txtAdditionalTabs, 0));
    }
  }
  // A trailing comment stays on the line where its statement ends, so that formatting the
  // result again finds it where it left it.
  if (!comment.empty()) {
    if (endsWithBreak) out.resize(out.size() - kCrLf.size());
    out += separator;
    out += comment;
    if (endsWithBreak) out += kCrLf;
  }
  return endsWithBreak;
}

inline bool TextFormatter::AppendStatement(std::string& out, const Statement& s, int32_t level,
                                           std::string_view commentSeparator,
                                           std::string_view comment) const {
  AppendLineBreaks(out, s.before);
  size_t start = out.size();
  AppendLaid(out, s, level, commentSeparator, comment, false);
  bool commentWritten = true;
  if (out.size() - start > code::kMaxLineLength && TooLong(out, start))
    commentWritten = LayOutWithinLimit(out, start, s, level, commentSeparator, comment);
  AppendLineBreaks(out, s.after);
  return commentWritten;
}

bool TextFormatter::LayOutWithinLimit(std::string& out, size_t start, const Statement& s,
                                      int32_t level, std::string_view separator,
                                      std::string_view comment) const {
  // No physical line may be longer than the IDE loads. A statement that the layout of the
  // options makes longer is cut at the limit instead; when its comment cannot follow it there,
  // the comment goes on a line of its own, and the statement is laid out as it would be without
  // one, as the next formatting will find it.
  out.resize(start);
  AppendLaid(out, s, level, separator, comment, true);
  if (comment.empty() || !TooLong(out, start)) return true;
  out.resize(start);
  AppendLaid(out, s, level, {}, {}, false);
  if (TooLong(out, start)) {
    out.resize(start);
    AppendLaid(out, s, level, {}, {}, true);
  }
  return false;
}

void TextFormatter::AppendCommentLine(std::string& out, int32_t width,
                                      std::string_view comment) const {
  size_t start = out.size();
  AppendIndent(out, {}, width);
  if (Utf8Length(comment) + width <= static_cast<int32_t>(code::kMaxLineLength)) {
    out += comment;
    return;
  }
  // A comment longer than a line goes on over continued lines, as VB reads a comment that ends
  // with " _"; formatting it again joins and cuts it the same way.
  thread_local std::vector<Cut> cuts;
  CommentCutPoints(comment, cuts);
  AppendCut(out, start, comment, cuts, 0, 0);
  const int32_t length = Utf8Length(comment);
  if (length <= static_cast<int32_t>(code::kMaxLineLength) && TooLong(out, start)) {
    // No blank lets it go on within the limit (a rule of 1,023 characters, say), yet it fits a
    // line alone: it keeps its one line, moved left as far as the limit asks.
    out.resize(start);
    AppendIndent(out, {}, static_cast<int32_t>(code::kMaxLineLength) - length);
    out += comment;
  }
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

std::string TextFormatter::Format(std::string_view text, ErrMarkerState marker,
                                  bool markerAbove) const {
  marker.Found = markerAbove;
  marker.BlankLines = 0;

  // Each line is read once, with its layout; the next one is read ahead, for the marker line.
  code::LogicalLines reader(text);
  std::string_view upcoming;
  code::LineLayout layouts[2];
  std::vector<size_t> separators[2];
  int turn = 0;
  bool hasUpcoming = reader.Next(upcoming, layouts[turn], separators[turn]);
  if (!hasUpcoming) return std::string(text);

  std::string out;
  // Indentation and blank lines make the result longer than the code; room for twice its size
  // saves copying the result as it grows.
  out.reserve(text.size() * 2 + 64);
  sys::PrefaultForWriting(out.data(), text.size() + text.size() / 8);
  int32_t level = 0;
  int32_t next = 0;
  std::vector<std::string_view> pieces;
  // Which lines are members of a Type or an Enum.
  code::ProcReader procedures;
  code::ProcDeclaration declaration;
  while (hasUpcoming) {
    const std::string_view line = upcoming;
    const code::LineLayout& layout = layouts[turn];
    const std::vector<size_t>& splits = separators[turn];
    turn ^= 1;
    hasUpcoming = reader.Next(upcoming, layouts[turn], separators[turn]);
    procedures.Read(line, declaration);
    const bool member = procedures.Members() != code::MemberBlock::None;
    std::string_view codePart = layout.comment == npos ? line : line.substr(0, layout.comment);
    std::string_view comment =
        layout.comment == npos ? std::string_view() : line.substr(layout.comment);

    if (!layout.rem && comment.size() >= 12 && EqualsUpper(comment.substr(0, 12), "'ERRMARKER: ")) {
      // The blank lines that belong before the procedure go above its marker line.
      marker.Found = true;
      marker.BlankLines = 0;
      if (hasUpcoming) {
        Statement scratch;
        int32_t scratchLevel = level;
        int32_t scratchNext = next;
        code::ProcReader ahead = procedures;
        ahead.Read(upcoming, declaration);
        Analyse(upcoming, scratch, scratchLevel, scratchNext, marker,
                ahead.Members() != code::MemberBlock::None);
      }
      AppendLineBreaks(out, marker.BlankLines);
    }

    pieces.clear();
    bool isArray = layout.colon;
    if (isArray) {
      SplitAt(codePart, splits, [&](std::string_view p) { pieces.push_back(p); });
    } else {
      std::string_view p = code::Trim(codePart);
      if (!p.empty()) pieces.push_back(p);
    }

    if (pieces.empty()) {
      // A comment alone stands at the current level; a line of nothing but colons goes.
      if (!comment.empty()) {
        AppendCommentLine(out, LevelWidth(std::max(level, 0)), comment);
        out += kCrLf;
      }
      continue;
    }

    // A Rem statement that a colon separated from the statement before it goes on a line of
    // its own, like every statement split off: written after the statement with its colon, it
    // would turn a one-word statement at the start of a line into a label.
    Statement s;
    size_t k = 0;
    // A line number followed by a colon ("40 : Exit Sub", "40: x = 1") is the number of the
    // statement after it: it stays in front of that statement, where the removal of error
    // handlers finds a number it wrote, and VB reads the same line.
    std::string_view lineNumber;
    if (isArray && pieces.size() > 1 &&
        std::all_of(pieces[0].begin(), pieces[0].end(), code::IsDigit)) {
      lineNumber = pieces[0];
      k = 1;
    } else if (isArray && code::TrimLeft(codePart)[0] != ':' && IsLabelWord(pieces[0])) {
      // A word with its colon is a label only at the start of its line: after a colon that
      // begins the line it is a call (": DoEvents: x = 1").
      size_t lineStart = out.size();
      out += pieces[0];
      out += ':';
      k = 1;
      if (pieces.size() == 1 && !comment.empty()) {
        out += ' ';
        out += comment;
        if (TooLong(out, lineStart)) {
          out.resize(lineStart + pieces[0].size() + 1);
          out += kCrLf;
          AppendCommentLine(out, LevelWidth(std::max(level, 0)), comment);
        }
      }
    }
    for (; k < pieces.size(); ++k) {
      if (k > 0 && !(k == 1 && !lineNumber.empty())) out += kCrLf;
      Analyse(pieces[k], s, level, next, marker, member);
      if (k == 1 && !lineNumber.empty()) {
        // A statement with a number of its own after the colon keeps the first one on a line of
        // its own, as a label.
        if (s.label.empty()) {
          s.label = lineNumber;
        } else {
          out += lineNumber;
          out += ':';
          out += kCrLf;
        }
      }
      bool last = k + 1 == pieces.size();
      std::string_view written = s.text.empty() ? s.label : s.text;
      bool ownLine = layout.remAfterSeparator && (written.empty() || written.back() != ':');
      bool commentWritten =
          AppendStatement(out, s, level, " ", last && !ownLine ? comment : std::string_view());
      level = next;
      if (last && (ownLine || !commentWritten)) {
        out += kCrLf;
        AppendCommentLine(out, LevelWidth(std::max(level, 0)), comment);
      }
    }
    out += kCrLf;
  }
  return out;
}

int32_t ProcessingCommentarary(std::string_view line) {
  size_t comment = code::CommentStart(line);
  return comment == npos ? 0 : Utf8Length(line.substr(0, comment)) + 1;
}

ColonSplit ProcessingColon(std::string_view text) {
  ColonSplit result;
  if (text.find(':') == npos) {
    std::string_view p = code::Trim(text);
    if (!p.empty()) result.Statements.emplace_back(p);
    return result;
  }
  std::vector<size_t> splits;
  code::ReadLayout(text, splits);
  result.IsArray = true;
  SplitAt(text, splits, [&](std::string_view p) { result.Statements.emplace_back(p); });
  return result;
}

bool CheckTextLabel(std::string& text) {
  text = std::string(code::Trim(text));
  return IsLabelWord(text);
}

std::vector<std::string> DeleteNullLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string_view t = code::Trim(line);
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
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == ' ') return start - 1 + Utf8Length(rest.substr(0, i)) + 1;
    size_t end = code::LiteralEnd(rest, i);
    if (end > i) i = end - 1;
  }
  return 0;
}

}  // namespace brevanto
