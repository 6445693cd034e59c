/*
 * Starts a local TLS server with one sign-in ticket route and posts to it through three client
 * setups that must each fail, then mints a ticket with the fixture's regular client. The final
 * success shows that the failures came from the setups and not from a dead server.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kevra/build_config.h"
#include "shared-signin/src/net/signin_exchanges.h"
#include "tests/integration/shared-signin/net/signin_net_fixture.h"

namespace kevra::shared_signin {
namespace {

using test::TlsRoute;

// The certificate is checked for real: the CA must be trusted and the name must match.
TEST_F(SigninNetTest, RefusesAServerItCannotVerifyOrReach) {
  serve({TlsRoute::reply("/api/sso/ticket", 200, R"({"ticket":"0123456789abcdef"})")});
  const std::string here = "127.0.0.1:" + std::to_string(server().port());
  struct Case {
    const char* what;
    SigninClientTestOptions options;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"CA not trusted", {"", server().connect_to()}, std::string(build_config::SIGNIN_BASE_ADDRESS) + "/"},
      {"name not in the certificate",
       {server().ca_file(), {"unlisted.example:443:" + here}},
       "https://unlisted.example/"},
      {"nothing listens",
       {server().ca_file(), {std::string(build_config::kAppHost) + ":443:127.0.0.1:1"}},
       std::string(build_config::SIGNIN_BASE_ADDRESS) + "/"},
  };
  // Each case gets a new client, so no connection or option carries over from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto reply = signin_http_client(c.options)->post(c.url, "{}", std::nullopt);
    EXPECT_FALSE(reply.ok());
  }
  // A failed reply alone could also follow a request that was sent; the empty list shows that none
  // got through. This has to come before the mint below, which does reach the server.
  EXPECT_TRUE(server().requests().empty());

  // The same server, trusted and named right, answers.
  EXPECT_TRUE(mint_ticket(*client(), "access-token").ok());
}

}  // namespace
}  // namespace kevra::shared_signin
