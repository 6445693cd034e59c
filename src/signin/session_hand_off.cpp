#include "src/signin/session_hand_off.h"

#include <utility>

#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/record_store.h"
#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/signin_exchanges.h"
#include "shared-signin/src/url/normalize_path.h"
#include "shared-signin/src/url/session_url.h"

namespace kevra::signin {

namespace {

using shared_signin::ReplyError;

// At start-up every failure of an exchange but a refusal means the service cannot be used now.
OwnSigninReason reason_for(ReplyError error) {
  return error == ReplyError::Refused ? OwnSigninReason::Refused : OwnSigninReason::Offline;
}

// The exchanges and the writes, with the lock held by the caller.
Result<std::string, OwnSigninReason> hand_off_locked(const shared_signin::SigninVault& vault,
                                                     std::string_view start_address) {
  auto loaded = shared_signin::load_record(vault);
  if (!loaded) return Err(OwnSigninReason::NoVault);
  if (!*loaded) return Err(OwnSigninReason::NoRecord);
  const shared_signin::SharedRecord& record = **loaded;

  auto refreshed = shared_signin::refresh_tokens(*vault.client, record.refresh_token);
  if (!refreshed) {
    // The service no longer takes this record: nobody should try it again.
    if (refreshed.error() == ReplyError::Refused) (void)shared_signin::delete_record(vault);
    return Err(reason_for(refreshed.error()));
  }

  // The old token is spent at the service now; the rotated one replaces it.
  if (!shared_signin::store_new_record(vault, record.user_id, refreshed->refresh_token)) {
    return Err(OwnSigninReason::NoVault);
  }

  auto ticket = shared_signin::mint_ticket(*vault.client, refreshed->token);
  if (!ticket) {
    if (ticket.error() == ReplyError::Refused) (void)shared_signin::delete_record(vault);
    return Err(reason_for(ticket.error()));
  }
  return shared_signin::session_url(*ticket, shared_signin::normalize_path(start_address));
}

}  // namespace

std::string_view own_signin_word(OwnSigninReason reason) {
  switch (reason) {
    case OwnSigninReason::NoRecord: return "no-record";
    case OwnSigninReason::Refused: return "refused";
    case OwnSigninReason::Offline: return "offline";
    case OwnSigninReason::Busy: return "busy";
    case OwnSigninReason::NoVault: return "no-vault";
  }
  return "no-vault";
}

Result<std::string, OwnSigninReason> hand_off_address(const shared_signin::SigninVault& vault,
                                                      std::string_view start_address) {
  auto lock = shared_signin::acquire_device_lock(vault.dir, vault.lock_wait);
  if (!lock) return Err(OwnSigninReason::Busy);
  auto address = hand_off_locked(vault, start_address);
  shared_signin::release_device_lock(*lock);
  return address;
}

}  // namespace kevra::signin
