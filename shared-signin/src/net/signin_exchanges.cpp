#include "shared-signin/src/net/signin_exchanges.h"

namespace kevra::shared_signin {

// Placeholder until the service client lands.
void send_logout(const SigninHttpClient&, std::string_view) {}

}  // namespace kevra::shared_signin
