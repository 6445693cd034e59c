#include "platform/text/semver.h"

#include <gtest/gtest.h>

#include <string>

namespace kevra::text {
namespace {

TEST(SemVer, ParsesWellFormedVersions) {
  struct Case {
    std::string text;
    SemVer version;
  };
  const Case cases[] = {
      {"1.0.0", {1, 0, 0, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
      {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
      {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
      {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
      {"1.0.0-0a", {1, 0, 0, "0a", ""}},  // alphanumeric, so a leading zero is fine
      {"1.0.0+001", {1, 0, 0, "", "001"}},
      {"1.0.0-rc.1+build.1-x", {1, 0, 0, "rc.1", "build.1-x"}},
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_semver(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.version) << c.text;
  }
}

TEST(SemVer, RejectsMalformedText) {
  for (const char* text : {"",
                           "1",
                           "1.0",
                           "1.0.0.0",
                           "01.0.0",
                           "1.00.0",
                           "1.0.01",
                           "v1.0.0",
                           " 1.0.0",
                           "1.0.0 ",
                           "1..0",
                           "1.0.",
                           ".1.0",
                           "-1.0.0",
                           "1.0.0-",
                           "1.0.0+",
                           "1.0.0-a..b",
                           "1.0.0-01",
                           "1.0.0-a_b",
                           "1.0.0+a+b",
                           "1.0.0-\u00E9",
                           "1.0.x",
                           "18446744073709551616.0.0",
                           "1.-1.0"}) {
    EXPECT_FALSE(parse_semver(text).ok()) << text;
  }
}

}  // namespace
}  // namespace kevra::text
