#include "platform/text/json_surrogates.h"

#include <gtest/gtest.h>

namespace kevra::text {
namespace {

TEST(JsonSurrogates, LoneSurrogateEscapesBecomeTheReplacementCharacter) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {R"(["a\ud800"])", R"(["a\ufffd"])"},            // lone high at the end
      {R"(["\uDC00a"])", R"(["\ufffda"])"},            // lone low at the start
      {R"(["a\udbffb"])", R"(["a\ufffdb"])"},          // in the middle
      {R"(["\udc00\ud800"])", R"(["\ufffd\ufffd"])"},  // a reversed pair
      {R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},  // a pair stays
      {R"(["\ud83d\ud83d\ude00"])", R"(["\ufffd\ud83d\ude00"])"},
      {R"(["\\ud800"])", R"(["\\ud800"])"},  // an escaped backslash, then plain text
      {R"(["\\\ud800"])", R"(["\\\ufffd"])"},
      {R"({"k\ud800": "\n\u0000\ufffd\u200b"})", R"({"k\ufffd": "\n\u0000\ufffd\u200b"})"},
      {R"(["\ud800\u0041"])", R"(["\ufffd\u0041"])"},
      {R"(["\ud80"])", R"(["\ud80"])"},  // not an escape the reader would take
      {R"(["end\)", R"(["end\)"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(has_lone_surrogate_escape(text), c.in != c.out) << c.in;
    replace_lone_surrogate_escapes(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace kevra::text
