/*
 * Checks Like against a table of text, pattern and expected result, and checks that malformed
 * lists raise error 93.
 */
#include "platform/vb/like.h"

#include <gtest/gtest.h>

#include "platform/vb/error.h"

namespace vb {
namespace {

TEST(LikeTest, PatternsMatchAsVbDoesWithBinaryComparison) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  // "[[]" shows that '[' is an ordinary member inside a list, and "]" outside a list is literal.
  // The 'é' cases check that a multi-byte character counts as one.
  const Case cases[] = {
      {"VbaWindow", "VbaWindow", true},
      {"vbawindow", "VbaWindow", false},  // letter case counts
      {"VbaWindow", "*", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"Form1", "Form#", true},
      {"FormX", "Form#", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"aXXXc", "a*c", true},
      {"abcabd", "*abd", true},
      {"abcabd", "*ab?", true},
      {"F", "[A-Z]", true},
      {"f", "[A-Z]", false},
      {"f", "[!A-Z]", true},
      {"-", "[-a]", true},
      {"-", "[a-]", true},
      {"b", "[a-c]x", false},
      {"bx", "[a-c]x", true},
      {"[", "[[]", true},
      {"]", "]", true},
      {"*", "[*]", true},
      {"x", "[*]", false},
      {"é", "?", true},
      {"é1", "é#", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Like(c.text, c.pattern), c.matches) << c.text << " Like " << c.pattern;
}

TEST(LikeTest, AnUnclosedListIsAnInvalidPattern) {
  // "[z-a]" is closed, but its range runs downward, which raises the same error 93 as an unclosed
  // list.
  for (const char* pattern : {"[a", "x[!", "[z-a]"}) {
    try {
      Like("a", pattern);
      ADD_FAILURE() << pattern;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 93) << pattern;
    }
  }
}

}  // namespace
}  // namespace vb
