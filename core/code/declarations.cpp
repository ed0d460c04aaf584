#include "core/code/declarations.h"

namespace brevanto::declarations {

std::vector<vb::code::Token> Tokens(std::string_view statement) {
  std::vector<vb::code::Token> tokens;
  vb::code::Scanner scanner(statement);
  vb::code::Token token;
  while (scanner.Next(token))
    if (token.kind != vb::code::TokenKind::Comment) tokens.push_back(token);
  return tokens;
}

}  // namespace brevanto::declarations
