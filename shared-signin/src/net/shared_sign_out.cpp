#include "shared-signin/src/net/shared_sign_out.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/record_store.h"
#include "shared-signin/src/net/signin_clock.h"
#include "shared-signin/src/net/signin_exchanges.h"
#include "shared-signin/src/net/signout_stamp.h"
#include "shared-signin/src/net/vault_dir.h"

namespace kevra::shared_signin {
namespace {

// Strictly greater than the stamp it replaces, even with a clock that stands still or runs behind;
// the largest stamp stays where it is rather than wrapping round to the smallest.
std::int64_t next_signed_out_at(std::int64_t previous) {
  const std::int64_t after = previous == std::numeric_limits<std::int64_t>::max() ? previous : previous + 1;
  return std::max(now_unix_ms(), after);
}

}  // namespace

Result<bool, SigninError> shared_sign_out(const SigninVault& vault) {
  auto lock = acquire_device_lock(vault.dir, vault.lock_wait);
  if (!lock) return Err(SigninError::busy());

  auto loaded = load_record(vault);
  if (!loaded) return Err(SigninError::no_vault());
  const bool had_record = loaded->has_value();
  if (had_record && vault.client) send_logout(*vault.client, (*loaded)->refresh_token);

  if (!delete_record(vault)) return Err(SigninError::no_vault());

  if (ensure_vault_dir(vault.dir)) {
    write_signed_out_at(vault.dir, next_signed_out_at(read_signed_out_at(vault.dir)));
  }
  release_device_lock(*lock);
  return had_record;
}

}  // namespace kevra::shared_signin
