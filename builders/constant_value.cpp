#include "builders/constant_value.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/code/declarations.h"
#include "core/code/vb_library.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/datetime.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto::builders {

namespace {

namespace code = vb::code;
using code::TokenKind;

constexpr const char* kNotConstant =
    "\"{}\" is no constant value of the {} type that VB accepts, field: \"{}\": {}. Correct the "
    "value.";

constexpr const char* kEnumValuePast =
    "\"{}\" would take the value {}, which is out of the Long type's range, -2147483648 to "
    "2147483647, field: \"{}\". Give it a value of its own, or the member above it a smaller "
    "one.";

// What a type's values are to a constant written for it.
enum class Values { Number, Text, Date, Object, Any };

Values ValuesOf(std::string_view type) {
  for (const char* number :
       {"Byte", "Integer", "Long", "Single", "Double", "Currency", "Decimal", "Boolean"})
    if (code::IsKeyword(type, number)) return Values::Number;
  if (code::IsKeyword(type, "String")) return Values::Text;
  if (code::IsKeyword(type, "Date")) return Values::Date;
  if (code::IsKeyword(type, "Object") || code::IsKeyword(type, "Collection")) return Values::Object;
  // Variant, none, or a type of the project (an Enum, a class): no kind to hold it to.
  return Values::Any;
}

bool IsWord(const code::Token& t, std::string_view word) {
  return t.kind == TokenKind::Name && code::IsKeyword(t.text, word);
}

bool IsBinaryWord(const code::Token& t) {
  for (const char* word : {"Mod", "And", "Or", "Xor", "Eqv", "Imp", "Like"})
    if (IsWord(t, word)) return true;
  return false;
}

bool IsBinarySign(std::string_view text) {
  for (const char* sign : {"+", "-", "*", "/", "\\", "^", "&", "=", "<", ">", "<>", "<=", ">="})
    if (text == sign) return true;
  return false;
}

// The numeric types a constant of the value may overflow, with what each holds; the integral
// ones take a value rounded as VB rounds it, half to even.
struct Range {
  const char* type;
  double low;
  double high;
  bool integral;
  const char* said;
};
constexpr Range kRanges[] = {
    {"Byte", 0, 255, true, "0 to 255"},
    {"Integer", -32768, 32767, true, "-32768 to 32767"},
    {"Long", -2147483648.0, 2147483647.0, true, "-2147483648 to 2147483647"},
    {"Single", -3.402823466e38, 3.402823466e38, false, "-3.402823E+38 to 3.402823E+38"},
    {"Currency", -922337203685477.5807, 922337203685477.5807, false,
     "-922337203685477.5808 to 922337203685477.5807"},
};

const Range* RangeOf(std::string_view type) {
  for (const Range& range : kRanges)
    if (code::IsKeyword(type, range.type)) return &range;
  return nullptr;
}

// What keeps `value`, written as `written`, from being a value of the range's type; empty when
// it is one.
std::string OutOfRange(const Range& range, double value, std::string_view written) {
  const double held = range.integral ? std::nearbyint(value) : value;
  if (held >= range.low && held <= range.high) return {};
  return fmt::format("{} is out of the {} type's range, {}", written, range.type, range.said);
}

// The type a numeric literal's suffix gives it, none when it has none.
const Range* SuffixRange(char suffix) {
  switch (suffix) {
    case '%':
      return RangeOf("Integer");
    case '&':
      return RangeOf("Long");
    case '!':
      return RangeOf("Single");
    case '@':
      return RangeOf("Currency");
    default:
      return nullptr;
  }
}

// Reads a numeric literal as VB does: &H and &O forms (of up to four hex or six octal digits an
// Integer, so &HFFFF is -1, else a Long; with "&" always a Long), and decimals with a fraction and
// an exponent (E or D); either may end in a type suffix other than "$". What keeps it from being
// a number VB reads, or from fitting the type its suffix gives it, goes into `problem`.
double ReadNumber(std::string_view text, std::string& problem) {
  std::string_view body = text;
  char suffix = '\0';
  if (!body.empty() && std::string_view("%&!#@").find(body.back()) != std::string_view::npos &&
      body.size() > 1) {
    suffix = body.back();
    body.remove_suffix(1);
  }
  const auto notNumber = [&] {
    problem = fmt::format("{} is no number VB reads", text);
    return 0.0;
  };
  double value = 0;
  if (body.starts_with('&')) {
    if (body.size() < 3) return notNumber();
    const char radix = static_cast<char>(body[1] | 0x20);
    if (radix != 'h' && radix != 'o') return notNumber();
    const int base = radix == 'h' ? 16 : 8;
    uint64_t bits = 0;
    for (const char c : body.substr(2)) {
      const char lower = static_cast<char>(c | 0x20);
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (lower >= 'a' && lower <= 'f') digit = lower - 'a' + 10;
      if (digit < 0 || digit >= base) return notNumber();
      bits = bits * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
      if (bits > 0xFFFFFFFFu) {
        problem = fmt::format("{} is out of the Long type's range", text);
        return 0;
      }
    }
    if (suffix == '%' && bits > 0xFFFFu) {
      problem = fmt::format("{} is out of the Integer type's range", text);
      return 0;
    }
    if (suffix != '&' && bits <= 0xFFFFu) {
      value = static_cast<int16_t>(static_cast<uint16_t>(bits));
    } else {
      value = static_cast<int32_t>(static_cast<uint32_t>(bits));
    }
    return value;
  }
  // Digits, a fraction, an exponent: nothing else.
  size_t i = 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < body.size() && code::IsDigit(body[i])) ++i;
    return i > from;
  };
  // The whole part may be left out: .5
  if (!digits() && !body.starts_with('.')) return notNumber();
  if (i < body.size() && body[i] == '.') {
    ++i;
    if (!digits()) return notNumber();
  }
  std::string number = "0";
  number.append(body.substr(0, i));
  if (i < body.size() && std::string_view("EeDd").find(body[i]) != std::string_view::npos) {
    const size_t exponent = i++;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    if (!digits()) return notNumber();
    number += 'e';
    number.append(body.substr(exponent + 1, i - exponent - 1));
  }
  if (i != body.size()) return notNumber();
  value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value)) {
    problem = fmt::format("{} is out of the Double type's range", text);
    return 0;
  }
  if (const Range* range = SuffixRange(suffix)) problem = OutOfRange(*range, value, text);
  return value;
}

// -- Dates as VB reads them --------------------------------------------------------------------

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

bool LeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int64_t DaysIn(int64_t month, int64_t year) {
  static constexpr int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// The month a word names, in full or by its first three letters; 0 for none.
int64_t MonthNamed(std::string_view word) {
  for (int64_t m = 1; m <= 12; ++m) {
    const std::string_view name = kMonths[m - 1];
    if (vb::EqualsNoCase(word, name) ||
        (word.size() == 3 && vb::EqualsNoCase(word, name.substr(0, 3))))
      return m;
  }
  return 0;
}

// The parts of a date or time literal: numbers with the digits each was written with, words, and
// the separators between them.
struct DatePart {
  enum class Kind { Number, Word, Slash, Dash, Colon, Comma, Point } kind;
  std::string_view text;
  int64_t number = 0;
};

// What keeps the text between the "#"s of a date literal from being a day of the years 100 to
// 9999 and a time of the day, as VB reads it: a date written month, day and year (a month past 12
// and a day up to 12 are read the other way round, a year of two digits is one of 1930 to 2029),
// year, month and day, or with the month's name; a time of hours, minutes and seconds, with AM or
// PM or of the 24 hours. Empty when it is one.
std::string DateProblem(std::string_view literal) {
  const std::string_view inner = literal.substr(1, literal.size() - 2);
  std::vector<DatePart> parts;
  for (size_t i = 0; i < inner.size();) {
    const char c = inner[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (code::IsDigit(c)) {
      size_t end = i;
      int64_t number = 0;
      while (end < inner.size() && code::IsDigit(inner[end])) {
        if (end - i < 9) number = number * 10 + (inner[end] - '0');
        ++end;
      }
      if (end - i >= 9) number = 999999999;
      parts.push_back({DatePart::Kind::Number, inner.substr(i, end - i), number});
      i = end;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t end = i;
      while (end < inner.size() && std::isalpha(static_cast<unsigned char>(inner[end]))) ++end;
      parts.push_back({DatePart::Kind::Word, inner.substr(i, end - i)});
      i = end;
      continue;
    }
    const DatePart::Kind kind = c == '/'   ? DatePart::Kind::Slash
                                : c == '-' ? DatePart::Kind::Dash
                                : c == ':' ? DatePart::Kind::Colon
                                : c == ',' ? DatePart::Kind::Comma
                                : c == '.' ? DatePart::Kind::Point
                                           : DatePart::Kind::Word;
    if (kind == DatePart::Kind::Word) return fmt::format("{} is no date VB reads", literal);
    parts.push_back({kind, inner.substr(i, 1)});
    ++i;
  }
  const auto notDate = [&] { return fmt::format("{} is no date VB reads", literal); };
  // The time: the numbers around the colons, and AM or PM after them.
  size_t timeAt = parts.size();
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].kind == DatePart::Kind::Number && parts[i + 1].kind == DatePart::Kind::Colon) {
      timeAt = i;
      break;
    }
  }
  // "8 AM": an hour and its half of the day alone.
  for (size_t i = 0; timeAt == parts.size() && i + 1 < parts.size(); ++i) {
    if (parts[i].kind == DatePart::Kind::Number && parts[i + 1].kind == DatePart::Kind::Word &&
        (vb::EqualsNoCase(parts[i + 1].text, "AM") || vb::EqualsNoCase(parts[i + 1].text, "PM")) &&
        i + 2 == parts.size())
      timeAt = i;
  }
  if (timeAt < parts.size()) {
    std::vector<int64_t> fields;
    size_t i = timeAt;
    while (i < parts.size() && parts[i].kind == DatePart::Kind::Number && fields.size() < 3) {
      fields.push_back(parts[i].number);
      ++i;
      if (i < parts.size() && parts[i].kind == DatePart::Kind::Colon) {
        ++i;
        if (i >= parts.size() || parts[i].kind != DatePart::Kind::Number) return notDate();
      } else {
        break;
      }
    }
    std::string_view half;
    if (i < parts.size() && parts[i].kind == DatePart::Kind::Word) half = parts[i++].text;
    if (i != parts.size()) return notDate();
    const bool twelve = !half.empty();
    if (twelve && !vb::EqualsNoCase(half, "AM") && !vb::EqualsNoCase(half, "PM")) return notDate();
    const int64_t hour = fields[0];
    if (twelve ? hour > 12 : hour > 23)
      return fmt::format("{} is no time VB reads: the hour {} is past {}", literal, hour,
                         twelve ? 12 : 23);
    for (size_t f = 1; f < fields.size(); ++f) {
      if (fields[f] > 59)
        return fmt::format("{} is no time VB reads: {} {} is past 59", literal,
                           f == 1 ? "the minute" : "the second", fields[f]);
    }
    parts.resize(timeAt);
    if (parts.empty()) return {};
  }
  if (parts.empty()) return notDate();

  // The date: three numbers, or two and a month's name, between separators.
  std::vector<const DatePart*> fields;
  int64_t named = 0;
  for (const DatePart& part : parts) {
    if (part.kind == DatePart::Kind::Number) {
      fields.push_back(&part);
    } else if (part.kind == DatePart::Kind::Word) {
      if (named != 0 || (named = MonthNamed(part.text)) == 0) return notDate();
    }
  }
  int64_t year = 0, month = 0, day = 0;
  const auto yearOf = [](const DatePart& part) {
    // Two digits or fewer: of 1930 to 2029.
    if (part.text.size() <= 2) return part.number < 30 ? 2000 + part.number : 1900 + part.number;
    return part.number;
  };
  if (named != 0) {
    if (fields.size() != 2) return notDate();
    month = named;
    // The year is the number of more than two digits, or the one after the day.
    const bool yearFirst = fields[0]->text.size() > 2;
    day = (yearFirst ? fields[1] : fields[0])->number;
    year = yearOf(*(yearFirst ? fields[0] : fields[1]));
  } else if (fields.size() == 2) {
    // A month and a day: of this year.
    month = fields[0]->number;
    day = fields[1]->number;
    year = vb::Year(vb::Today());
    if (month > 12 && day <= 12) std::swap(month, day);
  } else {
    if (fields.size() != 3) return notDate();
    if (fields[0]->text.size() > 2) {
      year = yearOf(*fields[0]);
      month = fields[1]->number;
      day = fields[2]->number;
    } else {
      month = fields[0]->number;
      day = fields[1]->number;
      year = yearOf(*fields[2]);
      if (month > 12 && day <= 12) std::swap(month, day);
    }
  }
  if (year < 100 || year > 9999)
    return fmt::format("{} is no date VB reads: the year {} is out of 100 to 9999", literal, year);
  if (month < 1 || month > 12)
    return fmt::format("{} is no date VB reads: there is no month {}", literal, month);
  if (day < 1 || day > DaysIn(month, year))
    return fmt::format("{} is no date VB reads: {} {} has no day {}", literal, kMonths[month - 1],
                       year, day);
  return {};
}

// Read as the right side of an assignment, so that a number at the start is no line number and a
// name no label.
constexpr std::string_view kLead = "x = ";

// The tokens of the value in `line` (kLead and the value), with "<>", "<=" and ">=" joined into
// one; they look into `line`.
std::vector<code::Token> ValueTokens(std::string_view line, std::string& problem) {
  std::vector<code::Token> tokens;
  code::Scanner scanner(line);
  code::Token token;
  int skipped = 0;
  while (scanner.Next(token)) {
    if (skipped < 2) {
      ++skipped;
      continue;
    }
    if (token.kind == TokenKind::Comment || token.kind == TokenKind::Separator ||
        token.kind == TokenKind::Continuation) {
      problem = fmt::format("\"{}\" ends the statement there", token.text.substr(0, 1));
      return {};
    }
    if (token.kind == TokenKind::String && token.open) {
      problem = "a text has no closing quote";
      return {};
    }
    if (!tokens.empty() && tokens.back().kind == TokenKind::Other &&
        token.kind == TokenKind::Other &&
        tokens.back().pos + tokens.back().text.size() == token.pos &&
        ((tokens.back().text == "<" && (token.text == ">" || token.text == "=")) ||
         (tokens.back().text == ">" && token.text == "="))) {
      tokens.back().text = std::string_view(tokens.back().text.data(), 2);
      continue;
    }
    // A number without its leading 0 (.5): a point before digits, as no member of an object.
    if (token.kind == TokenKind::Number && code::IsDigit(token.text[0]) && !tokens.empty() &&
        tokens.back().kind == TokenKind::Other && tokens.back().text == "." &&
        tokens.back().pos + 1 == token.pos) {
      bool member = false;
      if (tokens.size() >= 2) {
        const code::Token& object = tokens[tokens.size() - 2];
        member = object.pos + object.text.size() == tokens.back().pos &&
                 (object.kind == TokenKind::Name || object.kind == TokenKind::Bracket ||
                  object.text == ")");
      }
      if (!member) {
        tokens.back().kind = TokenKind::Number;
        tokens.back().text = std::string_view(tokens.back().text.data(), token.text.size() + 1);
        continue;
      }
    }
    tokens.push_back(token);
  }
  return tokens;
}

// Reads the value as operands between operators, each operand a literal, a constant's name
// (qualified or not), or an expression in parentheses, each maybe after a sign or Not.
class Reader {
 public:
  Reader(const std::vector<code::Token>& t, Values values, const KnowsConstant& knows)
      : mT(t), mValues(values), mKnows(knows) {}

  std::string Read() {
    if (mT.empty()) return "the value is empty";
    Expression();
    if (!mProblem.empty()) return mProblem;
    if (mAt < mT.size()) {
      if (mT[mAt].text == ")") return "\")\" closes no \"(\"";
      return fmt::format("\"{}\" follows a value without an operator between them", mT[mAt].text);
    }
    if (mValues == Values::Object && !mNothingAlone) return "a constant object can only be Nothing";
    // Null alone, maybe in parentheses or after a sign: only a Variant holds it.
    if (mNull && !mBinary && mValues != Values::Any) return "Null is a value only of a Variant";
    return {};
  }

 private:
  void Expression() {
    Operand();
    while (mProblem.empty() && mAt < mT.size()) {
      const code::Token& t = mT[mAt];
      const bool binary = (t.kind == TokenKind::Other && IsBinarySign(t.text)) || IsBinaryWord(t);
      if (IsWord(t, "Is")) {
        mProblem = "\"Is\" compares objects, and a constant expression compares none";
        return;
      }
      if (!binary) return;
      mBinary = true;
      ++mAt;
      if (mAt >= mT.size()) {
        mProblem = fmt::format("a value is missing after \"{}\"", t.text);
        return;
      }
      Operand();
    }
  }

  void Operand() {
    // Signs and Not before the operand.
    while (mAt < mT.size() &&
           ((mT[mAt].kind == TokenKind::Other && (mT[mAt].text == "-" || mT[mAt].text == "+")) ||
            IsWord(mT[mAt], "Not")))
      ++mAt;
    if (mAt >= mT.size()) {
      mProblem = fmt::format("a value is missing after \"{}\"", mT[mAt - 1].text);
      return;
    }
    const code::Token& t = mT[mAt];
    if (t.text == ")" && mAt > 0) {
      mProblem = fmt::format("a value is missing after \"{}\"", mT[mAt - 1].text);
      return;
    }
    ++mOperands;
    if (t.text == "(") {
      ++mAt;
      Expression();
      if (!mProblem.empty()) return;
      if (mAt >= mT.size() || mT[mAt].text != ")") {
        mProblem = "a \"(\" is not closed by \")\"";
        return;
      }
      ++mAt;
      return;
    }
    ++mAt;
    switch (t.kind) {
      case TokenKind::Number:
        ReadNumber(t.text, mProblem);
        return;
      case TokenKind::Date:
        mProblem = DateProblem(t.text);
        return;
      case TokenKind::String:
        // The text between the quotes, a doubled quote standing for one.
        if (mValues == Values::Number && !vb::IsNumeric(t.text.substr(1, t.text.size() - 2)))
          mProblem = fmt::format("the text {} is no number", t.text);
        return;
      case TokenKind::Name:
      case TokenKind::Bracket:
        return Name(t);
      default:
        mProblem = fmt::format("\"{}\" stands where a value is wanted", t.text);
        return;
    }
  }

  void Name(const code::Token& t) {
    if (IsWord(t, "Nothing")) {
      if (mValues != Values::Object && mValues != Values::Any)
        mProblem = "Nothing is a value only of an object";
      mNothingAlone = mOperands == 1 && mT.size() == 1;
      return;
    }
    mNull = mNull || IsWord(t, "Null");
    if (IsWord(t, "True") || IsWord(t, "False") || IsWord(t, "Empty") || IsWord(t, "Null")) return;
    if (t.kind == TokenKind::Name && code::IsReservedWord(code::BareName(t))) {
      mProblem = fmt::format("\"{}\" stands where a value is wanted", t.text);
      return;
    }
    // A qualified name (EState.esOpen, VBA.vbRed): its last part is the constant.
    std::string_view name = code::BareName(t);
    while (mAt + 1 < mT.size() && mT[mAt].text == "." &&
           (mT[mAt + 1].kind == TokenKind::Name || mT[mAt + 1].kind == TokenKind::Bracket)) {
      name = code::BareName(mT[mAt + 1]);
      mAt += 2;
    }
    if (mAt < mT.size() && mT[mAt].text == "(") {
      mProblem = fmt::format("\"{}\" is called, and a constant calls nothing", name);
      return;
    }
    if (!mKnows(name))
      mProblem = fmt::format(
          "\"{}\" is no constant that the module, the project or the VB libraries declare", name);
  }

  const std::vector<code::Token>& mT;
  const Values mValues;
  const KnowsConstant& mKnows;
  size_t mAt = 0;
  int mOperands = 0;
  bool mNothingAlone = false;
  bool mNull = false;    // the value names Null
  bool mBinary = false;  // ... and has an operator between two operands
  std::string mProblem;
};

}  // namespace

std::string ConstantProblem(std::string_view value, std::string_view type,
                            const KnowsConstant& knows) {
  std::string problem;
  const std::string line = std::string(kLead) + std::string(value);
  const std::vector<code::Token> tokens = ValueTokens(line, problem);
  if (!problem.empty()) return problem;
  problem = Reader(tokens, ValuesOf(type), knows).Read();
  if (!problem.empty()) return problem;
  // A number alone, after its signs, is the value: it fits the type or VB finds it overflows.
  size_t at = 0;
  bool negative = false;
  while (at + 1 < tokens.size() && tokens[at].kind == TokenKind::Other &&
         (tokens[at].text == "-" || tokens[at].text == "+"))
    negative ^= tokens[at++].text == "-";
  const Range* range = RangeOf(type);
  if (!range || at + 1 != tokens.size() || tokens[at].kind != TokenKind::Number) return {};
  const double number = ReadNumber(tokens[at].text, problem);
  return OutOfRange(*range, negative ? -number : number, vb::Trim(value));
}

std::optional<double> NumberValue(std::string_view value) {
  std::string problem;
  const std::string line = std::string(kLead) + std::string(value);
  const std::vector<code::Token> tokens = ValueTokens(line, problem);
  size_t at = 0;
  bool negative = false;
  while (at + 1 < tokens.size() && tokens[at].kind == TokenKind::Other &&
         (tokens[at].text == "-" || tokens[at].text == "+"))
    negative ^= tokens[at++].text == "-";
  if (!problem.empty() || at + 1 != tokens.size() || tokens[at].kind != TokenKind::Number)
    return std::nullopt;
  const double number = ReadNumber(tokens[at].text, problem);
  if (!problem.empty()) return std::nullopt;
  return negative ? -number : number;
}

KnowsConstant ConstantsOf(vbide::VBE& vbe, const vbide::CodeModule* module) {
  return [&vbe, module](std::string_view name) {
    if (const vblibrary::Name* library = vblibrary::Find(name))
      if (library->kind == vblibrary::Kind::Constant) return true;
    using declarations::Kind;
    bool found = false;
    if (module) {
      declarations::ForEachMember(*module, [&](const declarations::Declared& declared) {
        found = (declared.kind == Kind::Constant || declared.kind == Kind::EnumMember) &&
                vb::EqualsNoCase(declared.name, name);
        return found;
      });
    }
    if (found) return true;
    auto project = vbe.ActiveVBProject();
    return project && !declarations::ProjectDeclarer(*project, name,
                                                     {Kind::Constant, Kind::EnumMember}, module)
                           .empty();
  };
}

namespace {

// Tells why the value is no constant, the field getting the focus.
void ShowNotConstant(forms::Control& field, const std::string& value, const std::string& type,
                     const std::string& label, const std::string& problem) {
  field.SetFocus();
  // A value of no type given is a Variant.
  const bool variant = type.empty() || type == "(None)";
  forms::MsgBox(fmt::format(kNotConstant, value, variant ? "Variant" : type, label, problem),
                forms::vbOKOnly + forms::vbExclamation, "Brevanto");
}

}  // namespace

bool RefuseConstant(forms::Control& field, const std::string& value, const std::string& type,
                    const std::string& label, const KnowsConstant& knows) {
  const std::string problem = ConstantProblem(value, type, knows);
  if (problem.empty()) return false;
  ShowNotConstant(field, value, type, label, problem);
  return true;
}

bool RefuseEnumValues(forms::ListBox& list, const std::vector<std::string>& names,
                      const std::vector<std::string>& values) {
  // A member without a value takes the one after the member above it, the first 0.
  std::optional<double> above = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!values[i].empty()) {
      above = NumberValue(values[i]);
      continue;
    }
    if (!above) continue;
    above = std::nearbyint(*above) + 1;
    if (*above <= 2147483647.0) continue;
    list.SetListIndex(static_cast<int32_t>(i));
    list.SetFocus();
    forms::MsgBox(fmt::format(kEnumValuePast, names[i], fmt::format("{:.0f}", *above), list.Tag()),
                  forms::vbOKOnly + forms::vbExclamation, "Brevanto");
    return true;
  }
  return false;
}

bool RefuseListedConstant(forms::ListBox& list, int32_t index, const std::string& value,
                          const std::string& type, const KnowsConstant& knows) {
  const std::string problem = ConstantProblem(value, type, knows);
  if (problem.empty()) return false;
  list.SetListIndex(index);
  ShowNotConstant(list, value, type, list.Tag(), problem);
  return true;
}

}  // namespace brevanto::builders
