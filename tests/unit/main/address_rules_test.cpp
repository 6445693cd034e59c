// The rules that look at addresses: the main window's target, the trusted caller, the second copy's
// address.
#include <gtest/gtest.h>

#include "kevra/build_config.h"
#include "src/main/dispatcher_commands.h"
#include "src/main/trusted_caller.h"
#include "src/main/window_target.h"

namespace kevra::main {
namespace {

const std::string kHost = build_config::kAppHost;

// An address that starts with lower-case http is parsed and becomes an external target. Any other
// input, even an empty one, gives the packaged index.html instead of an error.
TEST(WindowTarget, HttpPrefixDecides) {
  struct Case {
    std::string address;
    bool external;
  };
  const Case cases[] = {
      {"https://" + kHost + "/app/x", true},
      {"http://" + kHost + "/", true},
      {"httpx:opaque", true},  // only the four bytes are looked at
      {"HTTPS://" + kHost + "/app", false},
      {"Https://" + kHost + "/app", false},
      {"htt", false},
      {"", false},
      {"index.html", false},
  };
  for (const auto& c : cases) {
    auto target = window_target_for(c.address);
    // The result can hold a failure, so it is checked before the target is read.
    ASSERT_TRUE(target) << c.address;
    EXPECT_EQ(target->kind == shell::WindowTarget::Kind::External, c.external) << c.address;
    if (!c.external) {
      EXPECT_EQ(target->asset_path, "index.html");
    }
  }
  // The port, the upper-case letter in the path and the query all survive parsing.
  auto parsed = window_target_for("https://" + kHost + ":8443/App?q=1");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->external.href(), "https://" + kHost + ":8443/App?q=1");
  EXPECT_FALSE(window_target_for("https://exa mple/"));  // starts with http but does not parse
}

// Trust needs three things together: the exact label main, the https scheme and the app's own
// host. User data, port, path and fragment play no part.
TEST(TrustedCaller, LabelSchemeAndHost) {
  struct Case {
    std::string label;
    std::string address;
    bool trusted;
  };
  const Case cases[] = {
      {"main", "https://" + kHost + "/app/quorvellin", true},
      {"main", "https://" + kHost + ":8443/other#x", true},  // the port is not compared
      {"main", "https://USER:pw@" + kHost + "/", true},
      {"main", "HTTPS://" + kHost + "/", true},  // the parser lower-cases the scheme
      {"main", "https://" + std::string(build_config::kSiblingHost) + "/", false},
      {"main", "https://" + std::string(build_config::kServiceDomain) + "/", false},
      {"main", "http://" + kHost + "/", false},
      {"main", "wss://" + kHost + "/", false},
      {"Main", "https://" + kHost + "/", false},
      {"main ", "https://" + kHost + "/", false},
      {"private-1", "https://" + kHost + "/", false},
  };
  for (const auto& c : cases) {
    // The check works on a parsed address, so differences in spelling that the parser removes,
    // such as an upper-case scheme, are gone before the comparison.
    auto address = url::parse(c.address);
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(is_trusted_address(c.label, &address.value()), c.trusted) << c.label << " " << c.address;
  }
  // A caller without an address is refused even under the right label.
  EXPECT_FALSE(is_trusted_address("main", nullptr));
}

TEST(OpenAppWindow, ArgumentIsTheSerializedSameHostAddress) {
  std::string upper_host = kHost;
  // Going through unsigned char matters because toupper is undefined for negative char values.
  for (auto& ch : upper_host) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Serializing normalizes the address: scheme and host become lower case, 443 is dropped as the
  // default port of https, and /App/../Other shrinks to /Other. The query and fragment keep their
  // case.
  EXPECT_EQ(app_window_argument("HTTPS://" + upper_host + ":443/App/../Other?X=1#F").value(),
            "https://" + kHost + "/Other?X=1#F");
  EXPECT_EQ(app_window_argument("https://" + kHost + ":8443/a").value(), "https://" + kHost + ":8443/a");
  EXPECT_EQ(app_window_argument("http://" + kHost + "/").error(), "foreign host refused");
  EXPECT_EQ(app_window_argument("https://" + std::string(build_config::kSiblingHost) + "/").error(),
            "foreign host refused");
  // The host name inside the query does not count; only the parsed host is compared.
  EXPECT_EQ(app_window_argument("https://evil.example/?" + kHost).error(), "foreign host refused");
  // With no base address to resolve against, a relative path does not parse, so the error differs
  // from that for a foreign host.
  EXPECT_EQ(app_window_argument("/app/relative").error(), "bad address");
  EXPECT_EQ(app_window_argument("").error(), "bad address");
}

}  // namespace
}  // namespace kevra::main
