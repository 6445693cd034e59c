// The shared session's hand-off at start-up: with a stored record, rotate its refresh token at the
// service, keep the rotated record, and buy a one-time ticket that the main window carries to the
// service's session page.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "shared-signin/src/net/signin_vault.h"

namespace kevra::signin {

// Why start-up leaves the sign-in to the page itself.
enum class OwnSigninReason { NoRecord, Refused, Offline, Busy, NoVault };

// The word the start-up log line gives for `reason`: "no-record", "refused", "offline", "busy",
// "no-vault".
std::string_view own_signin_word(OwnSigninReason reason);

// Under the device lock: loads the record, refreshes it, stores the rotated record and mints a ticket
// with the fresh access token; gives the hand-off address for `start_address`. A refusal of either
// request deletes the entry; nothing else but the rotated record is ever written. The lock is
// released before this returns.
Result<std::string, OwnSigninReason> hand_off_address(const shared_signin::SigninVault& vault,
                                                      std::string_view start_address);

}  // namespace kevra::signin
