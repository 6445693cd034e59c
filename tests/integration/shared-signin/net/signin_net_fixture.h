// A sign-in client that reaches the real service address, routed to a loopback TLS server that it
// trusts through the test-only CA option.
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <vector>

#include "shared-signin/src/net/signin_exchanges.h"
#include "shared-signin/src/net/signin_http_client.h"
#include "tests/support/tls_server/tls_server.h"

namespace kevra::shared_signin {

class SigninNetTest : public test::TlsServerTest {
 protected:
  std::shared_ptr<const SigninHttpClient> client();
  void serve(const std::vector<test::TlsRoute>& routes);
};

// Failure kinds by name in test output.
void PrintTo(ReplyError error, std::ostream* out);

// Seconds since `start` on the monotonic clock.
double seconds_since(std::chrono::steady_clock::time_point start);

}  // namespace kevra::shared_signin
