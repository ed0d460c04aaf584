/*
 * Parses a recordset filter text into groups of comparisons and tests a row's values against them.
 * Reader walks the text once, keeping its place in mAt. It reads groups joined by OR, each a list
 * of comparisons joined by AND, and each comparison gives a column index into columns, an operator
 * and a literal. Any text it cannot read raises kArgumentsWrong through Refuse. Matches then
 * accepts a row when every comparison in any one group holds. Holds compares as numbers when both
 * sides read as numbers, and otherwise as text without regard to case.
 */
#include "platform/adodb/criteria.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace ado::detail {
namespace {

// It never returns, which lets Column end on a call to it.
[[noreturn]] void Refuse() {
  RaiseAdo(err::kArgumentsWrong, std::string(kWrongArguments), "Recordset");
}

bool IsWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A recursive-descent reader of one criteria text.
class Reader {
 public:
  Reader(std::string_view text, const std::vector<ColumnInfo>& columns)
      : mText(text), mColumns(columns) {}

  // Reading starts with one empty group, and each OR adds the group the next AndList fills. For
  // example, "A=1 AND B=2 OR C=3" gives {{A=1,B=2},{C=3}}. Any text after an AND list other than
  // OR is refused.
  Criteria Read() {
    Criteria groups(1);
    while (true) {
      AndList(groups.back());
      SkipBlanks();
      if (AtEnd()) break;
      if (!Keyword("OR")) Refuse();
      groups.emplace_back();
    }
    return groups;
  }

 private:
  bool AtEnd() const { return mAt >= mText.size(); }

  void SkipBlanks() {
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(mText[mAt]))) ++mAt;
  }

  // The keyword (upper case) as a whole word, without regard to case.
  bool Keyword(std::string_view word) {
    SkipBlanks();
    // This guard keeps the loop from reading past the end.
    if (mText.size() - mAt < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
      if (std::toupper(static_cast<unsigned char>(mText[mAt + k])) != word[k]) return false;
    }
    const size_t end = mAt + word.size();
    // A keyword must end at a word boundary, so "ORDER" is not read as OR. mAt moves only on
    // success, so a failed try consumes nothing but blanks.
    if (end < mText.size() && IsWordCharacter(mText[end])) return false;
    mAt = end;
    return true;
  }

  // A part in parentheses is read recursively into the same group, so "(A=1 AND B=2) AND C=3"
  // comes out flat. An OR inside parentheses is refused, because the inner list stops before it
  // and ')' is then expected.
  void AndList(std::vector<Criterion>& group) {
    while (true) {
      SkipBlanks();
      if (!AtEnd() && mText[mAt] == '(') {
        ++mAt;
        AndList(group);
        SkipBlanks();
        if (AtEnd() || mText[mAt] != ')') Refuse();
        ++mAt;
      } else {
        group.push_back(Comparison());
      }
      if (!Keyword("AND")) break;
    }
  }

  Criterion Comparison() {
    Criterion c;
    c.column = Column();
    SkipBlanks();
    if (Keyword("LIKE")) {
      c.op = "LIKE";
    } else {
      // The two-character operators are tried first, so "<=" is not read as "<" followed by a
      // value starting with "=".
      for (std::string_view op : {"<=", ">=", "<>", "=", "<", ">"}) {
        if (mText.substr(mAt, op.size()) == op) {
          c.op = std::string(op);
          mAt += op.size();
          break;
        }
      }
    }
    if (c.op.empty()) Refuse();
    SkipBlanks();
    c.value = Value();
    return c;
  }

  size_t Column() {
    SkipBlanks();
    std::string name;
    // A bracketed name runs to the first ']' and may hold spaces.
    if (!AtEnd() && mText[mAt] == '[') {
      const size_t close = mText.find(']', mAt);
      if (close == std::string_view::npos) Refuse();
      name = std::string(mText.substr(mAt + 1, close - mAt - 1));
      mAt = close + 1;
    } else {
      // Bytes with the high bit set count as name characters, so UTF-8 names are read whole.
      while (!AtEnd() && (IsWordCharacter(mText[mAt]) || (mText[mAt] & 0x80))) {
        name += mText[mAt++];
      }
    }
    if (name.empty()) Refuse();
    // Names match without regard to case, the first matching column wins, and an unknown name is
    // refused.
    for (size_t k = 0; k < mColumns.size(); ++k) {
      if (CompareNoCase(mColumns[k].name, name) == 0) return k;
    }
    Refuse();
  }

  vb::Variant Value() {
    if (!AtEnd() && (mText[mAt] == '\'' || mText[mAt] == '"' || mText[mAt] == '#')) {
      return Quoted();
    }
    const size_t start = mAt;
    // A bare literal runs to a blank or ')'.
    while (!AtEnd() && !std::isspace(static_cast<unsigned char>(mText[mAt])) && mText[mAt] != ')') {
      ++mAt;
    }
    const std::string literal(mText.substr(start, mAt - start));
    if (literal.empty()) Refuse();
    double number = 0;
    try {
      size_t used = 0;
      number = std::stod(literal, &used);
      // stod must use the whole literal, so "12abc" is refused. A text that is not a number is
      // accepted only as Null.
      if (used != literal.size()) Refuse();
    } catch (const std::logic_error&) {
      if (CompareNoCase(literal, "Null") == 0) return vb::Null;
      Refuse();
    }
    // A whole number that fits in 32 bits becomes an int32, so "5" gives 5 while "2.5" and "3e9"
    // stay doubles.
    if (number == std::floor(number) && std::fabs(number) < 2147483648.0) {
      return static_cast<int32_t>(number);
    }
    return number;
  }

  vb::Variant Quoted() {
    const char quote = mText[mAt++];
    std::string body;
    while (true) {
      if (AtEnd()) Refuse();
      if (mText[mAt] == quote) {
        // Inside quotes a doubled quote stands for one: 'O''Brien' reads as O'Brien. '#' has no
        // doubling, and text with no closing quote is refused.
        if (quote != '#' && mAt + 1 < mText.size() && mText[mAt + 1] == quote) {
          body += quote;
          mAt += 2;
          continue;
        }
        ++mAt;
        break;
      }
      body += mText[mAt++];
    }
    if (quote == '#') Refuse();  // dates are not compared by the add-in's criteria
    return body;
  }

  std::string_view mText;
  const std::vector<ColumnInfo>& mColumns;
  size_t mAt = 0;
};

// LIKE with * or % for any run of characters and ? or _ for one, on folded text.
bool LikeMatch(std::string_view text, std::string_view pattern) {
  // star holds the position of the last '*' or '%', and mark the text it has covered. On a
  // mismatch the star takes one more character and matching resumes after it. For example, "abc"
  // against "a*c" gives the star the "b". The loop compares bytes, so one '?' matches one byte of
  // a multibyte character.
  size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == '_' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) ++p;
  return p == pattern.size();
}

// A text field that reads as a number is compared as one against a number.
bool ReadsAsNumber(const vb::Variant& field) {
  if (IsNumeric(field)) return true;
  if (!field.IsString()) return false;
  try {
    field.ToDouble();
    return true;
  } catch (const vb::Error&) {
    return false;
  }
}

bool Holds(const vb::Variant& field, const Criterion& c) {
  // Null and Empty fields fail every operator, "<>" included.
  if (field.IsNull() || field.IsEmpty()) return false;
  if (c.op == "LIKE") {
    return LikeMatch(vb::FoldCase(field.ToString()), vb::FoldCase(c.value.ToString()));
  }
  int order;
  // With a field of "10" and a value of 9, both read as numbers and 10 > 9. Compared as text, "10"
  // would sort before "9".
  if (IsNumeric(c.value) && ReadsAsNumber(field)) {
    const double a = AsNumber(field);
    const double b = AsNumber(c.value);
    order = a < b ? -1 : (a > b ? 1 : 0);
  } else {
    order = CompareNoCase(field.ToString(), c.value.ToString());
  }
  if (c.op == "=") return order == 0;
  if (c.op == "<>") return order != 0;
  if (c.op == "<") return order < 0;
  if (c.op == ">") return order > 0;
  if (c.op == "<=") return order <= 0;
  // Only ">=" is left at this point.
  return order >= 0;
}

}  // namespace

Criteria ParseCriteria(std::string_view text, const std::vector<ColumnInfo>& columns) {
  return Reader(text, columns).Read();
}

bool Matches(const std::vector<vb::Variant>& values, const Criteria& criteria) {
  for (const auto& group : criteria) {
    bool all = true;
    for (const Criterion& c : group) {
      if (!Holds(values[c.column], c)) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

}  // namespace ado::detail
