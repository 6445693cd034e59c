// Whether the shared sign-in holds a record, as the state command and the state flag both read it.
#pragma once

#include "shared-signin/src/net/signin_vault.h"

namespace kevra::signin {

// Reads the entry without the device lock: true only for a valid record. No entry, a text that is no
// valid record and a store error all read as signed out.
bool holds_shared_record(const shared_signin::SigninVault& vault);

}  // namespace kevra::signin
