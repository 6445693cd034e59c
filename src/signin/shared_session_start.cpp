#include "src/signin/shared_session_start.h"

#include "shared-signin/src/net/signin_vault.h"
#include "shared-signin/src/net/signout_stamp.h"
#include "shared-signin/src/net/vault_dir.h"
#include "src/signin/session_hand_off.h"
#include "src/signin/signin_log.h"
#include "src/signin/signin_switch.h"

namespace kevra::signin {

std::string shared_session_start(std::string_view start_address) {
  if (!shared_signin_enabled()) {
    log_signin("start: off");
    return std::string(start_address);
  }
  const shared_signin::SigninVault vault = shared_signin::make_signin_vault(shared_signin::vault_dir());
  // Read before the lock is tried: a sign-out older than this process is never acted on.
  last_seen_signed_out_at().exchange(shared_signin::read_signed_out_at(vault.dir));

  auto address = hand_off_address(vault, start_address);
  if (!address) {
    log_signin("start: own sign-in (" + std::string(own_signin_word(address.error())) + ")");
    return std::string(start_address);
  }
  log_signin("start: shared session → ticket hand-off");
  return std::move(address).value();
}

}  // namespace kevra::signin
