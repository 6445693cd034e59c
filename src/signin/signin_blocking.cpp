#include "src/signin/signin_blocking.h"

#include <functional>
#include <string>

#include "platform/text/unicode.h"
#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/record_store.h"
#include "shared-signin/src/net/shared_sign_out.h"
#include "src/signin/signin_log.h"

namespace kevra::signin {
namespace {

using shared_signin::SigninError;
using shared_signin::SigninVault;

// With the device lock held: the ticket buys a session, whose ids become the stored shared record.
// The session's access token is not kept.
SigninOutcome store_session_of(const SigninVault& vault, std::string_view ticket) {
  auto grant = shared_signin::exchange_ticket(*vault.client, ticket);
  if (!grant) return Err(signin_error_of(grant.error()));
  // Ids that break the record's rules and a failed store both answer "no-vault".
  if (!shared_signin::store_new_record(vault, grant->user_id, grant->refresh_token))
    return Err(SigninError::no_vault());
  return true;
}

// A record write: `input` must not be blank (`blank_word` otherwise), then `write` runs under the
// device lock, which is released before the result is returned.
SigninOutcome write_under_lock(const SigninVault& vault, std::string_view input, const char* blank_word,
                               const std::function<SigninOutcome()>& write) {
  if (text::trim_white_space(input).empty()) return Err(SigninError::other(blank_word));
  auto lock = shared_signin::acquire_device_lock(vault.dir, vault.lock_wait);
  if (!lock) return Err(SigninError::busy());
  SigninOutcome outcome = write();
  shared_signin::release_device_lock(*lock);
  return outcome;
}

SigninOutcome logged_write(std::string_view operation, SigninOutcome outcome) {
  log_signin(std::string(operation) + ": " + (outcome ? "shared record written" : outcome.error().word()));
  return outcome;
}

}  // namespace

SigninError signin_error_of(shared_signin::ReplyError error) {
  switch (error) {
    case shared_signin::ReplyError::Refused: return SigninError::refused();
    case shared_signin::ReplyError::Unavailable: return SigninError::other("unavailable");
    case shared_signin::ReplyError::BadReply: break;
  }
  return SigninError::other("bad-reply");
}

SigninOutcome mint_blocking(const SigninVault& vault, std::string_view access) {
  return logged_write("mint", write_under_lock(vault, access, "bad-token", [&]() -> SigninOutcome {
                        // The token goes to the service as the page gave it, untrimmed.
                        auto ticket = shared_signin::mint_ticket(*vault.client, access);
                        if (!ticket) return Err(signin_error_of(ticket.error()));
                        return store_session_of(vault, *ticket);
                      }));
}

SigninOutcome adopt_blocking(const SigninVault& vault, std::string_view ticket) {
  return logged_write("adopt",
                      write_under_lock(vault, ticket, "bad-ticket", [&] { return store_session_of(vault, ticket); }));
}

SigninOutcome forget_blocking(const SigninVault& vault) {
  SigninOutcome outcome = shared_signin::shared_sign_out(vault);
  if (!outcome) {
    log_signin("forget: " + outcome.error().word());
  } else {
    log_signin(*outcome ? "forget: record removed" : "forget: no record");
  }
  return outcome;
}

SigninOutcome mint_blocking(const std::filesystem::path& dir, std::string_view access) {
  return mint_blocking(shared_signin::make_signin_vault(dir), access);
}

SigninOutcome adopt_blocking(const std::filesystem::path& dir, std::string_view ticket) {
  return adopt_blocking(shared_signin::make_signin_vault(dir), ticket);
}

SigninOutcome forget_blocking(const std::filesystem::path& dir) {
  return forget_blocking(shared_signin::make_signin_vault(dir));
}

}  // namespace kevra::signin
