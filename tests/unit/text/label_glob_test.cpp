#include "platform/text/label_glob.h"

#include <gtest/gtest.h>

namespace kevra::text {
namespace {

struct GlobCase {
  const char* glob;
  const char* label;
  bool matches;
};

TEST(LabelGlob, MatchesWholeLabelsWithStarRuns) {
  const GlobCase cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "xmain", false},
      {"main", "Main", false},
      {"main", "", false},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"**", "", true},
      {"kevra-battle-*", "kevra-battle-", true},
      {"kevra-battle-*", "kevra-battle-7", true},
      {"kevra-battle-*", "kevra-battle-x-y", true},
      {"kevra-battle-*", "kevra-battle", false},
      {"kevra-battle-*", "Kevra-battle-1", false},
      {"kevra-battle-*", "kevra-game", false},
      {"private-*", "private-", true},
      {"private-*", "Private-x", false},
      {"*-end", "the-end", true},
      {"*-end", "-end", true},
      {"*-end", "-en", false},
      // Head and tail must not overlap, and middle runs are found in order.
      {"a*a", "a", false},
      {"a*a", "aa", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "acb", false},
      {"a*b*c", "a-c-b-c", true},
      {"*ab*ab", "abab", true},
      {"*ab*ab", "aab", false},
      {"x*y*z", "xyyz", true},
  };
  for (const auto& c : cases) {
    auto glob = LabelGlob::compile(c.glob);
    ASSERT_TRUE(glob.ok()) << c.glob;
    EXPECT_EQ(glob->matches(c.label), c.matches) << "glob \"" << c.glob << "\", label \"" << c.label << "\"";
    EXPECT_EQ(glob->source(), c.glob);
  }
}

}  // namespace
}  // namespace kevra::text
