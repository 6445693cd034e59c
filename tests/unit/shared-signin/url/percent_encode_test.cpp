#include "shared-signin/src/url/percent_encode.h"

#include <gtest/gtest.h>

#include <string>

namespace kevra::shared_signin {
namespace {

TEST(PercentEncodeUnreserved, KeepsUnreservedAndEscapesEverythingElse) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {" ", "%20"},
      {"/", "%2F"},
      {"+", "%2B"},
      {"=", "%3D"},
      {"%", "%25"},
      {"%41", "%2541"},  // never decoded or left half encoded
      {"a b&c?d#e", "a%20b%26c%3Fd%23e"},
      {"\xC3\xA9", "%C3%A9"},  // a two-byte UTF-8 character: two escapes, upper-case digits
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_encode_unreserved(c.input), c.expected) << "input: " << c.input;
  }
}

}  // namespace
}  // namespace kevra::shared_signin
