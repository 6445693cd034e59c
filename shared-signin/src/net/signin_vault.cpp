/*
 * Supplies the fixed credential entry names and assembles one operation's vault around the
 * caller's directory.
 */
#include "shared-signin/src/net/signin_vault.h"

#include <utility>

namespace kevra::shared_signin {

SharedEntryNames shared_entry_names() { return {"ir.kevra.desktop.signin", "shared"}; }

SigninVault make_signin_vault(std::filesystem::path dir) {
  SharedEntryNames names = shared_entry_names();
  // Filled by position: keep the order of the struct's members, as two swapped strings would still
  // compile.
  return SigninVault{std::move(names.service), std::move(names.user), std::move(dir),
                     kSigninLockWait,          signin_http_client(),  os::system_credential_store()};
}

}  // namespace kevra::shared_signin
