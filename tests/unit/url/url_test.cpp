#include <gtest/gtest.h>

#include <string>

#include "platform/url/url.h"

namespace kevra::url {
namespace {

struct Case {
  const char* input;
  const char* href;  // nullptr: the input must not parse
  const char* host;
  const char* port;
  const char* pathname;
  const char* origin;
};

// Addresses of the kind the program handles: its start address and panel pages, and what a user or
// a page may type in their place.
const Case kAbsolute[] = {
    {"https://app.kevra.ir/app/quorvellin?standalone=1&sv=1.0.0.13",
     "https://app.kevra.ir/app/quorvellin?standalone=1&sv=1.0.0.13", "app.kevra.ir", "", "/app/quorvellin",
     "https://app.kevra.ir"},
    {"HTTPS://App.Kevra.IR/App/Path?Q=A#F", "https://app.kevra.ir/App/Path?Q=A#F", "app.kevra.ir", "", "/App/Path",
     "https://app.kevra.ir"},
    {"https://app.kevra.ir:443/x", "https://app.kevra.ir/x", "app.kevra.ir", "", "/x", "https://app.kevra.ir"},
    {"http://app.kevra.ir:80", "http://app.kevra.ir/", "app.kevra.ir", "", "/", "http://app.kevra.ir"},
    {"https://app.kevra.ir:8443/x", "https://app.kevra.ir:8443/x", "app.kevra.ir:8443", "8443", "/x",
     "https://app.kevra.ir:8443"},
    {"https://app.kevra.ir:00080/", "https://app.kevra.ir:80/", "app.kevra.ir:80", "80", "/",
     "https://app.kevra.ir:80"},
    {"https://app.kevra.ir:/", "https://app.kevra.ir/", "app.kevra.ir", "", "/", "https://app.kevra.ir"},
    {"https://app.kevra.ir", "https://app.kevra.ir/", "app.kevra.ir", "", "/", "https://app.kevra.ir"},
    {"https://app.kevra.ir?q", "https://app.kevra.ir/?q", "app.kevra.ir", "", "/", "https://app.kevra.ir"},
    {"  https://app.kevra.ir/a\tb\n  ", "https://app.kevra.ir/ab", "app.kevra.ir", "", "/ab", "https://app.kevra.ir"},
    {"https:\\\\app.kevra.ir\\a\\..\\b/./c/%2e%2E/d", "https://app.kevra.ir/b/d", "app.kevra.ir", "", "/b/d",
     "https://app.kevra.ir"},
    {"https://u:p@app.kevra.ir/", "https://u:p@app.kevra.ir/", "app.kevra.ir", "", "/", "https://app.kevra.ir"},
    {"https://app.kevra.ir/ä b?ä b#ä b", "https://app.kevra.ir/%C3%A4%20b?%C3%A4%20b#%C3%A4%20b", "app.kevra.ir", "",
     "/%C3%A4%20b", "https://app.kevra.ir"},
    {"https://app.kevra.ir/\xFF", "https://app.kevra.ir/%EF%BF%BD", "app.kevra.ir", "", "/%EF%BF%BD",
     "https://app.kevra.ir"},
    {"file:///C|/x/../..", "file:///C:/", "", "", "/C:/", "null"},
    {"mailto:Someone@Example.com", "mailto:Someone@Example.com", "", "", "Someone@Example.com", "null"},
    {"blob:https://app.kevra.ir/id", "blob:https://app.kevra.ir/id", "", "", "https://app.kevra.ir/id",
     "https://app.kevra.ir"},
    // Failures.
    {"", nullptr, "", "", "", ""},
    {"app.kevra.ir/app", nullptr, "", "", "", ""},
    {"https://", nullptr, "", "", "", ""},
    {"https://app.kevra.ir:65536/", nullptr, "", "", "", ""},
    {"https://app.kevra.ir:99999999999999999999/", nullptr, "", "", "", ""},
    {"https://app.kevra.ir:8o/", nullptr, "", "", "", ""},
    {"https://u@/", nullptr, "", "", "", ""},
    {"https://app kevra.ir/", nullptr, "", "", "", ""},
    {"https://app%00.kevra.ir/", nullptr, "", "", "", ""},
    {"https://[::1/", nullptr, "", "", "", ""},
    {"https://1.2.3.256/", nullptr, "", "", "", ""},
};

TEST(UrlParse, AbsoluteAddresses) {
  for (const Case& c : kAbsolute) {
    SCOPED_TRACE(c.input);
    auto url = parse(c.input);
    if (c.href == nullptr) {
      ASSERT_FALSE(url.ok());
      EXPECT_FALSE(url.error().message.empty());
      continue;
    }
    ASSERT_TRUE(url.ok()) << url.error().message;
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->host_text(), c.host);
    EXPECT_EQ(url->port_text(), c.port);
    EXPECT_EQ(url->pathname(), c.pathname);
    EXPECT_EQ(url->origin(), c.origin);
    // The serialized form is a fixed point of the parser.
    auto again = parse(url->href());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *url);
  }
}

TEST(UrlParse, StartAddressRecord) {
  auto url = parse("https://app.kevra.ir/app/quorvellin?standalone=1&sv=1.0.0.13");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_TRUE(url->is_special());
  ASSERT_TRUE(url->host.has_value());
  EXPECT_EQ(url->host->kind, Host::Kind::Domain);
  EXPECT_EQ(url->host->text, "app.kevra.ir");
  EXPECT_FALSE(url->port.has_value());
  EXPECT_EQ(url->path, (std::vector<std::string>{"app", "quorvellin"}));
  EXPECT_EQ(url->query, "standalone=1&sv=1.0.0.13");
  EXPECT_FALSE(url->fragment.has_value());
  EXPECT_EQ(url->search(), "?standalone=1&sv=1.0.0.13");
  EXPECT_EQ(url->hash(), "");
}

TEST(UrlParse, RelativeToBase) {
  auto base = parse("https://app.kevra.ir/app/quorvellin?standalone=1#top");
  ASSERT_TRUE(base.ok());
  const std::pair<const char*, const char*> cases[] = {
      {"other", "https://app.kevra.ir/app/other"},
      {"../x?y", "https://app.kevra.ir/x?y"},
      {"/root", "https://app.kevra.ir/root"},
      {"?q=2", "https://app.kevra.ir/app/quorvellin?q=2"},
      {"#f", "https://app.kevra.ir/app/quorvellin?standalone=1#f"},
      {"", "https://app.kevra.ir/app/quorvellin?standalone=1"},
      {"//tessolvari.kevra.ir", "https://tessolvari.kevra.ir/"},
      {"https:x", "https://app.kevra.ir/app/x"},
      {"http:x", "http://x/"},
  };
  for (const auto& [input, href] : cases) {
    auto url = parse(input, &*base);
    ASSERT_TRUE(url.ok()) << input;
    EXPECT_EQ(url->href(), href) << input;
  }
  auto opaque = parse("mailto:a@b");
  ASSERT_TRUE(opaque.ok());
  EXPECT_FALSE(parse("x", &*opaque).ok());
  auto fragment_only = parse("#z", &*opaque);
  ASSERT_TRUE(fragment_only.ok());
  EXPECT_EQ(fragment_only->href(), "mailto:a@b#z");
}

}  // namespace
}  // namespace kevra::url
