#include "shared-signin/src/net/signin_http_client.h"

namespace kevra::shared_signin {

class SigninHttpClient {};

// Placeholder until the service client lands.
std::shared_ptr<const SigninHttpClient> signin_http_client() { return std::make_shared<SigninHttpClient>(); }
std::shared_ptr<const SigninHttpClient> signin_http_client(const SigninClientTestOptions&) {
  return signin_http_client();
}

}  // namespace kevra::shared_signin
