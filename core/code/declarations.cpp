#include "core/code/declarations.h"

#include <string>

#include "platform/vbide/code_module.h"

namespace brevanto::declarations {

std::vector<vb::code::Token> Tokens(std::string_view statement) {
  std::vector<vb::code::Token> tokens;
  vb::code::Scanner scanner(statement);
  vb::code::Token token;
  while (scanner.Next(token))
    if (token.kind != vb::code::TokenKind::Comment) tokens.push_back(token);
  return tokens;
}

void ForEachMember(const vbide::CodeModule& module,
                   const std::function<bool(const Declared&)>& sink) {
  const int32_t count = module.CountOfDeclarationLines();
  if (count < 1) return;
  const std::string text = module.Lines(1, count);
  vb::code::LogicalLines lines(text);
  std::string_view line;
  bool done = false;
  while (!done && lines.Next(line)) {
    vb::code::ForEachStatement(line, [&](std::string_view statement) {
      if (done) return;
      const std::vector<vb::code::Token> tokens = Tokens(statement);
      ForEachDeclared(tokens.data(), tokens.size(), [&](const Declared& declared) {
        if (!done) done = sink(declared);
      });
    });
  }
}

void ForEachProcedure(const vbide::CodeModule& module,
                      const std::function<bool(const vb::code::ProcDeclaration&)>& sink) {
  const auto& lines = module.RawLines();
  bool continued = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    // Only a line that begins a statement can declare a procedure.
    const bool statement = !continued;
    continued = vb::code::IsContinued(line);
    vb::code::ProcDeclaration declaration;
    if (statement && vb::code::ReadProcDeclaration(line, declaration) && sink(declaration)) return;
  }
}

}  // namespace brevanto::declarations
