#include "errorschemes/scheme_check.h"

#include <string_view>
#include <vector>

#include "errorschemes/code_lines.h"
#include "errorschemes/dekode_keyword.h"
#include "platform/vb/code_reader.h"

namespace brevanto::errorschemes {

namespace {

namespace code = vb::code;

constexpr std::string_view kPlaceholders =
    "{ProjectName}, {ComponentName}, {MemberName}, {MemberType}, {ControlName}, {ComputerName}, "
    "{UserName}, {Date} and {Time}";

// A template as a procedure gets it: its placeholders expanded with the names of an example.
std::string Expanded(std::string_view text) {
  return ExpandPlaceholders(text, "Project1", "Module1", "Example", "Sub", "");
}

// Calls each(line, carry) for every line of the text that holds code, with the state it is read
// in.
template <typename Each>
void EachCodeLine(std::string_view text, Each&& each) {
  std::vector<std::string_view> lines;
  code::SplitLines(text, lines);
  LineRoles roles;
  ReadLineRoles(lines, roles);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (roles.roles[i] != LineRole::kContinuesComment) each(lines[i], roles.carries[i]);
  }
}

// The first "{...}" that stands in the code of the expanded text (outside its strings and
// comments), where VB reads no brace; "" when there is none.
std::string BraceInCode(std::string_view expanded) {
  std::string found;
  EachCodeLine(expanded, [&](std::string_view line, code::Carry carry) {
    if (!found.empty() || line.find('{') == std::string_view::npos) return;
    code::Scanner scanner(line, carry);
    for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) {
      if (t.text != "{") continue;
      const size_t close = line.find('}', t.pos);
      found =
          std::string(line.substr(t.pos, close == std::string_view::npos ? 1 : close + 1 - t.pos));
      return;
    }
  });
  return found;
}

// The labels the code jumps to by name: after GoTo, GoSub (a list of them after On ...) and
// Resume (but Resume Next).
std::vector<std::string> NamedJumps(std::string_view text) {
  std::vector<std::string> targets;
  EachCodeLine(text, [&](std::string_view line, code::Carry carry) {
    std::vector<code::Token> tokens;
    code::Scanner scanner(line, carry);
    for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) tokens.push_back(t);
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
      if (tokens[i].kind != code::TokenKind::Name) continue;
      const bool list =
          code::IsKeyword(tokens[i].text, "GoTo") || code::IsKeyword(tokens[i].text, "GoSub");
      if (!list && !code::IsKeyword(tokens[i].text, "Resume")) continue;
      for (size_t j = i + 1; j < tokens.size(); j += 2) {
        if (tokens[j].kind != code::TokenKind::Name) break;
        if (!code::IsKeyword(tokens[j].text, "Next")) targets.emplace_back(tokens[j].text);
        if (!list || j + 1 >= tokens.size() || tokens[j + 1].text != ",") break;
      }
    }
  });
  return targets;
}

}  // namespace

std::string SchemeFault(const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme,
                        std::string_view otherwise) {
  const std::string header = Expanded(mInsertErrorHandlerCode::TemplatePlainText(scheme.Header));
  const std::string footer = Expanded(mInsertErrorHandlerCode::TemplatePlainText(scheme.Footer));
  const std::string label = scheme.ChangeError ? Expanded(scheme.LabelNameError) : std::string();
  const std::string nothing =
      ". Nothing was inserted: correct the scheme in the scheme editor" +
      (otherwise.empty() ? std::string() : ", or " + std::string(otherwise)) + ".";
  const std::string name = "the scheme \"" + scheme.NameError + "\"";

  const struct {
    const std::string* text;
    const char* part;
  } parts[] = {{&header, "The header of "}, {&footer, "The footer of "}};
  for (const auto& [text, part] : parts) {
    const std::string brace = BraceInCode(*text);
    if (!brace.empty()) {
      return part + name + " holds " + brace + ", which is no placeholder (they are " +
             std::string(kPlaceholders) + ")" + nothing;
    }
  }
  if (const size_t brace = label.find('{'); brace != std::string::npos) {
    const size_t close = label.find('}', brace);
    return "The label name of " + name + " holds " +
           label.substr(brace, close == std::string::npos ? 1 : close + 1 - brace) +
           ", which is no placeholder (they are " + std::string(kPlaceholders) + ")" + nothing;
  }

  DefinedNames defined;
  defined.AddText(header);
  defined.AddText(footer);
  for (const auto& [text, part] : parts) {
    for (const std::string& target : NamedJumps(*text)) {
      if (defined.Has(target)) continue;
      return part + name + " jumps to the label " + target +
             ", which neither its header nor its footer defines" + nothing;
    }
  }
  return {};
}

}  // namespace brevanto::errorschemes
