// Ending the shared sign-in on this machine and at the service.
#pragma once

#include "platform/base/result.h"
#include "shared-signin/src/net/signin_vault.h"

namespace kevra::shared_signin {

// Under the device lock: sends the logout exchange for the stored record (its outcome ignored),
// deletes the record and moves the sign-out stamp forward (strictly, also when there was no record).
// True when a record existed and was removed, false when there was none; fails only Busy or NoVault.
Result<bool, SigninError> shared_sign_out(const SigninVault& vault);

}  // namespace kevra::shared_signin
