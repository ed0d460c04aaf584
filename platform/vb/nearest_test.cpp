/*
 * Checks ordering, case folding of Cyrillic letters, the limit, and the quoted list with its "and
 * N more" tail.
 */
#include "platform/vb/nearest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vb {
namespace {

using ::testing::ElementsAre;

TEST(Nearest, NamesNearestToAMistypedOneComeFirst) {
  const std::vector<std::string> names{"txtPrefix", "chkAuthor", "txtAuthor", "lblAuthor",
                                       "TXTAUTHORS"};
  EXPECT_THAT(NearestFirst("txtAuthr", names),
              ElementsAre("txtAuthor", "TXTAUTHORS", "chkAuthor", "lblAuthor", "txtPrefix"));
  EXPECT_THAT(NearestFirst("txtAuthr", names, 2), ElementsAre("txtAuthor", "TXTAUTHORS"));
  // "ЁЖ" is at distance 0 from "Ёж" once both are upper-cased, so it comes before "ёжик" at
  // distance 2.
  EXPECT_THAT(NearestFirst("Ёж", {"ёжик", "ЁЖ"}), ElementsAre("ЁЖ", "ёжик"));
  EXPECT_TRUE(NearestFirst("x", {}).empty());
  EXPECT_EQ(NearestQuoted("Nmbered", {"Standard", "Numbered", "Skip"}, 2),
            "\"Numbered\", \"Standard\" and 1 more");
  EXPECT_EQ(NearestQuoted("x", {}), "none");
}

}  // namespace
}  // namespace vb
