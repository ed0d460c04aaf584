/*
 * Implements VB's Like by compiling the pattern into tokens and then walking the text's code
 * points against them. Compile decodes the pattern and turns each wildcard or bracketed list into
 * one Token, raising error 93 for an unclosed list or a downward range. Like decodes the text the
 * same way and uses MatchOne for every token except a star, which it handles itself by
 * backtracking.
 */
#include "platform/vb/like.h"

#include <vector>

#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace vb {

namespace {

constexpr int32_t kInvalidPatternString = 93;

// One element of a pattern.
struct Token {
  enum class Kind { Literal, Any, Run, Digit, List } kind = Kind::Literal;
  char32_t ch = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // List: inclusive ranges
};

std::vector<Token> Compile(std::string_view pattern) {
  std::vector<char32_t> chars;
  for (size_t pos = 0; pos < pattern.size();) chars.push_back(utf8::Next(pattern, pos));
  std::vector<Token> tokens;
  for (size_t i = 0; i < chars.size(); ++i) {
    Token token;
    switch (chars[i]) {
      case U'?':
        token.kind = Token::Kind::Any;
        break;
      case U'*':
        token.kind = Token::Kind::Run;
        break;
      case U'#':
        token.kind = Token::Kind::Digit;
        break;
      case U'[': {
        token.kind = Token::Kind::List;
        size_t j = i + 1;
        if (j < chars.size() && chars[j] == U'!') {
          token.negated = true;
          ++j;
        }
        const size_t first = j;
        for (; j < chars.size() && chars[j] != U']'; ++j) {
          char32_t low = chars[j];
          char32_t high = low;
          // A '-' starts a range only when it is the first list character, so "[-a]" holds '-' and
          // 'a'. A '-' followed by ']' is kept as itself, so "[a-]" holds 'a' and '-'.
          const bool range = chars[j] != U'-' || j == first;
          if (range && j + 2 < chars.size() && chars[j + 1] == U'-' && chars[j + 2] != U']') {
            high = chars[j + 2];
            if (high < low) Raise(kInvalidPatternString);
            j += 2;
          }
          token.ranges.emplace_back(low, high);
        }
        // Reaching the end without a ']' means the list was never closed, as in "[a" or "x[!".
        if (j >= chars.size()) Raise(kInvalidPatternString);
        i = j;
        break;
      }
      default:
        token.ch = chars[i];
        break;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool MatchOne(const Token& token, char32_t c) {
  switch (token.kind) {
    case Token::Kind::Any:
      return true;
    case Token::Kind::Digit:
      return c >= U'0' && c <= U'9';
    case Token::Kind::List: {
      bool in = false;
      for (const auto& [low, high] : token.ranges) in = in || (c >= low && c <= high);
      // Comparing with negated flips the result for "[!...]" lists.
      return in != token.negated;
    }
    default:
      return c == token.ch;
  }
}

}  // namespace

bool Like(std::string_view text, std::string_view pattern) {
  const std::vector<Token> tokens = Compile(pattern);
  std::vector<char32_t> chars;
  for (size_t pos = 0; pos < text.size();) chars.push_back(utf8::Next(text, pos));
  // The classic walk with one remembered star: linear for patterns without nested backtracking.
  size_t t = 0, c = 0;
  size_t starToken = std::string_view::npos, starChar = 0;
  while (c < chars.size()) {
    if (t < tokens.size() && tokens[t].kind == Token::Kind::Run) {
      starToken = t++;
      starChar = c;
    } else if (t < tokens.size() && MatchOne(tokens[t], chars[c])) {
      ++t;
      ++c;
    } else if (starToken != std::string_view::npos) {
      t = starToken + 1;
      c = ++starChar;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == Token::Kind::Run) ++t;
  return t == tokens.size();
}

}  // namespace vb
