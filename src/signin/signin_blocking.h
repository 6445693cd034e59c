// The blocking bodies of the sign-in commands: credential-store and network work that runs on the
// async runtime's blocking pool, never on a worker thread. Each writes its own log line.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/result.h"
#include "shared-signin/src/net/signin_exchanges.h"
#include "shared-signin/src/net/signin_vault.h"

namespace kevra::signin {

// true when a shared record was written (mint, adopt) or removed (forget), or the failure's word.
using SigninOutcome = Result<bool, shared_signin::SigninError>;

// How a failed service exchange is reported by the commands.
shared_signin::SigninError signin_error_of(shared_signin::ReplyError error);

// The page's access token buys a ticket, the ticket a session, and the session's ids become the
// shared record, all under the device lock. A blank token fails "bad-token" before the lock.
SigninOutcome mint_blocking(const std::filesystem::path& dir, std::string_view access);
// The same from a one-time ticket the page already holds; a blank ticket fails "bad-ticket".
SigninOutcome adopt_blocking(const std::filesystem::path& dir, std::string_view ticket);
// Signs the shared record out at the service and on the machine; true when a record was removed.
SigninOutcome forget_blocking(const std::filesystem::path& dir);

// The same bodies on a vault the caller built (the ones above build the system's for `dir`).
SigninOutcome mint_blocking(const shared_signin::SigninVault& vault, std::string_view access);
SigninOutcome adopt_blocking(const shared_signin::SigninVault& vault, std::string_view ticket);
SigninOutcome forget_blocking(const shared_signin::SigninVault& vault);

}  // namespace kevra::signin
