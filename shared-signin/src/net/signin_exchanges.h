// The exchanges with the service's sign-in endpoints.
#pragma once

#include <string>
#include <string_view>

#include "shared-signin/src/net/signin_http_client.h"

namespace kevra::shared_signin {

// The logout exchange: sent, and its outcome dropped (no status or body is read).
void send_logout(const SigninHttpClient& client, std::string_view refresh_token);

}  // namespace kevra::shared_signin
