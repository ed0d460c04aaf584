#include "builders/constant_value.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/code/declarations.h"
#include "core/code/vb_library.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/code_reader.h"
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
  for (const char* word : {"Mod", "And", "Or", "Xor", "Eqv", "Imp", "Like", "Is"})
    if (IsWord(t, word)) return true;
  return false;
}

bool IsBinarySign(std::string_view text) {
  for (const char* sign : {"+", "-", "*", "/", "\\", "^", "&", "=", "<", ">", "<>", "<=", ">="})
    if (text == sign) return true;
  return false;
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
    return {};
  }

 private:
  void Expression() {
    Operand();
    while (mProblem.empty() && mAt < mT.size()) {
      const code::Token& t = mT[mAt];
      const bool binary = (t.kind == TokenKind::Other && IsBinarySign(t.text)) || IsBinaryWord(t);
      if (!binary) return;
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
        return;
      case TokenKind::Date:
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
  std::string mProblem;
};

}  // namespace

std::string ConstantProblem(std::string_view value, std::string_view type,
                            const KnowsConstant& knows) {
  std::string problem;
  const std::string line = std::string(kLead) + std::string(value);
  const std::vector<code::Token> tokens = ValueTokens(line, problem);
  if (!problem.empty()) return problem;
  return Reader(tokens, ValuesOf(type), knows).Read();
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

bool RefuseConstant(forms::Control& field, const std::string& value, const std::string& type,
                    const std::string& label, const KnowsConstant& knows) {
  const std::string problem = ConstantProblem(value, type, knows);
  if (problem.empty()) return false;
  field.SetFocus();
  // A value of no type given is a Variant.
  const bool variant = type.empty() || type == "(None)";
  forms::MsgBox(fmt::format(kNotConstant, value, variant ? "Variant" : type, label, problem),
                forms::vbOKOnly + forms::vbExclamation, "Brevanto");
  return true;
}

bool RefuseListedConstant(forms::ListBox& list, int32_t index, const std::string& value,
                          const std::string& type, const KnowsConstant& knows) {
  if (ConstantProblem(value, type, knows).empty()) return false;
  list.SetListIndex(index);
  return RefuseConstant(list, value, type, list.Tag(), knows);
}

}  // namespace brevanto::builders
