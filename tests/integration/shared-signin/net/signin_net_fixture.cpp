#include "tests/integration/shared-signin/net/signin_net_fixture.h"

#include <ostream>

namespace kevra::shared_signin {

std::shared_ptr<const SigninHttpClient> SigninNetTest::client() {
  return signin_http_client(SigninClientTestOptions{server().ca_file(), server().connect_to()});
}

void SigninNetTest::serve(const std::vector<test::TlsRoute>& routes) {
  const Status written = server().set_routes(routes);
  ASSERT_TRUE(written.ok()) << written.error();
}

void PrintTo(ReplyError error, std::ostream* out) {
  switch (error) {
    case ReplyError::Refused: *out << "Refused"; return;
    case ReplyError::Unavailable: *out << "Unavailable"; return;
    case ReplyError::BadReply: *out << "BadReply"; return;
  }
  *out << "ReplyError(" << static_cast<int>(error) << ")";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace kevra::shared_signin
