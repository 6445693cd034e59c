#include <gtest/gtest.h>

#include <string>

#include "platform/url/utf8.h"

namespace kevra::url {
namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

// Each maximal invalid subsequence becomes one U+FFFD; valid text is left alone.
TEST(Utf8Repair, ReplacesMaximalInvalidSubsequences) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF", std::string(kFffd)},
      {"a\xE2\x82", "a" + std::string(kFffd)},                           // truncated at the end: one
      {"\xE2\x82z", std::string(kFffd) + "z"},                           // truncated before ASCII: one
      {"\xED\xA0\x80", std::string(kFffd) + kFffd + kFffd},              // a surrogate: three
      {"\xC0\xAF", std::string(kFffd) + kFffd},                          // overlong: two
      {"\xF4\x90\x80\x80", std::string(kFffd) + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xF0\x9F\x98\xC3\xA4", std::string(kFffd) + "\xC3\xA4"},
  };
  for (const auto& [input, want] : cases) {
    std::string out;
    EXPECT_TRUE(repair_utf8(input, out));
    EXPECT_EQ(out, want);
  }
  std::string untouched = "kept";
  EXPECT_FALSE(repair_utf8("a\xC3\xA4\xF0\x9F\x98\x80", untouched));
  EXPECT_EQ(untouched, "kept");
}

}  // namespace
}  // namespace kevra::url
