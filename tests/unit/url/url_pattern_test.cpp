#include "platform/url/url_pattern.h"

#include <gtest/gtest.h>

namespace kevra::url {
namespace {

struct MatchCase {
  const char* pattern;
  const char* address;
  bool matches;
};

TEST(UrlPattern, MatchesParsedAddresses) {
  const MatchCase cases[] = {
      // A host without a port: any path, query and fragment, the default port only.
      {"https://app.example.test", "https://app.example.test/panel/a?standalone=1&sv=2#top", true},
      {"https://app.example.test", "https://app.example.test", true},
      {"https://app.example.test", "https://app.example.test:443/", true},
      {"https://app.example.test", "https://app.example.test:8443/", false},
      {"https://app.example.test", "http://app.example.test/", false},
      {"https://app.example.test", "https://APP.Example.TEST/x", true},
      {"https://app.example.test", "https://user:secret@app.example.test/", true},
      {"https://app.example.test", "https://app.example.test.evil.test/", false},
      {"https://app.example.test", "https://other.example.test/", false},
      {"https://APP.Example.Test/", "https://app.example.test/deep/path", true},
      {"https://app.example.test/?", "https://app.example.test/x?y", true},
      // "*." stands for one or more labels before a dot.
      {"https://*.example.test", "https://app.example.test/", true},
      {"https://*.example.test", "https://a.b.c.example.test/x?y#z", true},
      {"https://*.example.test", "https://example.test/", false},
      {"https://*.example.test", "https://evilexample.test/", false},
      {"https://*.example.test", "https://example.test.evil.test/", false},
      {"https://*.example.test", "https://a.example.test:444/", false},
      {"https://*.example.test", "https://127.0.0.1/", false},
      {"https://*.example.test", "https://.example.test/", false},
      {"https://*.example.test", "https://a..example.test/", false},
      {"https://*.example.test", "https://m\u00fcnchen.example.test/", true},
      {"https://m\u00fcnchen.example.test", "https://xn--mnchen-3ya.example.test/", true},
      // Explicit ports; an explicit default port is the empty port.
      {"https://app.example.test:8443", "https://app.example.test:8443/x", true},
      {"https://app.example.test:8443", "https://app.example.test/x", false},
      {"https://app.example.test:443", "https://app.example.test/x", true},
      {"https://app.example.test:443", "https://app.example.test:8443/x", false},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/", true},
      {"http://0x7f.0.0.1:8080", "http://127.0.0.1:8080/", true},
      // Literal components, with "*" runs.
      {"https://app.example.test/panel/*", "https://app.example.test/panel/x/y", true},
      {"https://app.example.test/panel/*", "https://app.example.test/panel", false},
      {"https://app.example.test/panel/*", "https://app.example.test/other/x", false},
      {"https://app.example.test/panel", "https://app.example.test/panel?q", true},
      {"https://app.example.test/panel", "https://app.example.test/Panel", false},
      {"https://app.example.test/?mode=1", "https://app.example.test/any?mode=1", true},
      {"https://app.example.test/?mode=1", "https://app.example.test/any?mode=2", false},
      {"https://app.example.test/?mode=1", "https://app.example.test/any", false},
      {"https://app.example.test/?mode=*", "https://app.example.test/any?mode=", true},
      {"https://app.example.test#top", "https://app.example.test/p?q#top", true},
      {"https://app.example.test#top", "https://app.example.test/p?q#bottom", false},
      {"https://app.example.test#top", "https://app.example.test/p?q", false},
  };
  for (const auto& c : cases) {
    auto pattern = UrlPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error();
    auto address = parse(c.address);
    ASSERT_TRUE(address.ok()) << c.address << ": " << address.error().message;
    EXPECT_EQ(pattern->matches(*address), c.matches) << c.pattern << " against " << c.address;
  }
}

TEST(UrlPattern, RefusesSyntaxItDoesNotSupport) {
  const char* const refused[] = {
      "app.example.test",                 // no scheme
      "/panel/*",                         // no scheme, no host
      "mailto:someone",                   // no authority
      "*://app.example.test",             // wildcard scheme
      "https://",                         // no host
      "https://*",                        // whole-host wildcard
      "https://*.",                       // nothing after "*."
      "https://*example.test",            // "*" inside a label
      "https://app.*.test",               // "*" in the middle of a host
      "https://:sub.example.test",        // named group in the host
      "https://app.example.test:*",       // wildcard port
      "https://app.example.test:",        // empty port
      "https://app.example.test:99999",   // port the parser refuses
      "https://user@app.example.test",    // user information
      "https://[::1]",                    // bracketed host
      "https://app.example.test/:id",     // named group
      "https://app.example.test/(a|b)",   // regular-expression group
      "https://app.example.test/{a}?",    // group with a modifier
      "https://app.example.test/a+",      // modifier
      "https://app.example.test/a\\*",    // escape
      "https://app.example.test/a b",     // character the parser would encode
      "https://app.example.test/%2F",     // percent-escape
      "https://app.example.test/a/../b",  // dot segment the parser would remove
      "https://app.example.test/?a?b",    // "?" inside the search
      "https://app.example.test/#a#b",    // "#" inside the hash
  };
  for (const char* text : refused) {
    auto pattern = UrlPattern::compile(text);
    ASSERT_FALSE(pattern.ok()) << text << " compiled";
    EXPECT_NE(pattern.error().find(text), std::string::npos) << pattern.error();
  }
}

}  // namespace
}  // namespace kevra::url
