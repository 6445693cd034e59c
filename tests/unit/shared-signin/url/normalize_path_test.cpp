/*
 * Runs normalize_path over a table of addresses and compares the exact path, query and fragment
 * that come back. An input that holds no path, such as "plain" or nothing but spaces, still has to
 * give "/".
 */
#include "shared-signin/src/url/normalize_path.h"

#include <gtest/gtest.h>

#include <string>

#include "kevra/build_config.h"

namespace kevra::shared_signin {
namespace {

TEST(NormalizePath, GivesOneLeadingSlashAndDropsSchemeAndHost) {
  struct Case {
    std::string address;
    std::string expected;
  };
  const Case cases[] = {
      {build_config::DEFAULT_START_ADDRESS, "/app/quorvellin?standalone=1&sv=1.0.0.13"},
      {"https://app.example", "/"},
      {"https://app.example?x=1", "/?x=1"},
      {"https://app.example#top", "/#top"},
      {"https://app.example//p/q", "/p/q"},
      {"https://app.example////p", "/p"},
      {"https://app.example///", "/"},
      {"app.example/p/q?x", "/p/q?x"},  // no scheme: the path from the first slash
      {"https://user:pw@app.example:8443/p", "/p"},
      {"https://app.example/a://b", "/a://b"},  // only the first "://" ends the scheme
      {"  https://app.example/p \t\n", "/p"},
      {"\xC2\xA0\xE3\x80\x80https://app.example/p\xE2\x80\x83", "/p"},  // Unicode white space
      {"", "/"},
      {"   ", "/"},
      {"plain", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_path(c.address), c.expected) << "address: " << c.address;
  }
}

}  // namespace
}  // namespace kevra::shared_signin
