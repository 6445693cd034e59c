#include <gtest/gtest.h>

#include "platform/url/host_parser.h"

namespace kevra::url {
namespace {

// Host parsing of a special URL: the serialized host, or nullptr for failure.
TEST(HostParse, SpecialHosts) {
  const std::pair<const char*, const char*> cases[] = {
      // IPv4 in every number form, and the rule that a last numeric label makes it IPv4.
      {"192.168.0.1", "192.168.0.1"},
      {"0xC0.0250.0.1", "192.168.0.1"},
      {"3232235521", "192.168.0.1"},
      {"192.11010049", "192.168.0.1"},
      {"192.168.1", "192.168.0.1"},
      {"0x", "0.0.0.0"},
      {"1.2.3.4.", "1.2.3.4"},
      {"4294967296", nullptr},
      {"1.2.3.4.5", nullptr},
      {"256.0.0.1", nullptr},
      {"foo.09", nullptr},
      {"foo.0x1g", "foo.0x1g"},
      {"09.foo", "09.foo"},
      // IPv6, compressed on output, with an IPv4 tail.
      {"[0:0:0:0:0:0:0:1]", "[::1]"},
      {"[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"},
      {"[1:0:2:3:4:5:6:7]", "[1:0:2:3:4:5:6:7]"},
      {"[::ffff:192.168.0.1]", "[::ffff:c0a8:1]"},
      {"[::1:2::3]", nullptr},
      {"[1:2:3:4:5:6:7:8:9]", nullptr},
      {"[::1.2.3.04]", nullptr},
      {"[::1", nullptr},
      // Domains: lower case, percent-decoded, through UTS #46.
      {"App.Kevra.IR", "app.kevra.ir"},
      {"%41pp.kevra.ir", "app.kevra.ir"},
      {"bücher.example", "xn--bcher-kva.example"},
      {"faß.de", "xn--fa-hia.de"},
      {"-x-.example", "-x-.example"},
      {"a..b", "a..b"},
      {"xn--", nullptr},
      // UTS #46 V4: a label must not begin with "xn--", checked after decoding: "xn--xn---ooa"
      // decodes to "xn--\u00E4". A label that decodes to anything else stays.
      {"xn--xn---ooa.example", nullptr},
      {"XN--XN---OOA.example", nullptr},
      {"a.xn--xn--bcher-u9a", nullptr},
      {"xn--bcher-kva.xn--xn---ooa", nullptr},
      {"xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"xn--ls8h.example", "xn--ls8h.example"},
      {"\xC2\xAD", nullptr},
      {"a%25b", nullptr},
      {"a<b", nullptr},
      {"%ff", nullptr},
  };
  for (const auto& [input, want] : cases) {
    auto host = parse_host(input, false);
    if (want == nullptr) {
      EXPECT_FALSE(host.ok()) << input << " gave " << (host ? host->serialize() : "");
    } else {
      ASSERT_TRUE(host.ok()) << input;
      EXPECT_EQ(host->serialize(), want) << input;
    }
  }
}

TEST(HostParse, OpaqueHostsKeepTheirText) {
  auto host = parse_host("Ex%41mple\xC3\xA4", true);
  ASSERT_TRUE(host.ok());
  EXPECT_EQ(host->kind, Host::Kind::Opaque);
  EXPECT_EQ(host->serialize(), "Ex%41mple%C3%A4");
  EXPECT_FALSE(parse_host("a b", true).ok());
  EXPECT_FALSE(parse_host("a^b", true).ok());
  auto empty = parse_host("", true);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->kind, Host::Kind::Empty);
}

}  // namespace
}  // namespace kevra::url
