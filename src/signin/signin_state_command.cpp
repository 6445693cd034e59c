#include "shared-signin/src/net/vault_dir.h"
#include "src/signin/shared_record_presence.h"
#include "src/signin/signin_commands.h"
#include "src/signin/signin_switch.h"

namespace kevra::signin {

void kevra_signin_state(shell::InvokeCall& call, CallerTest trusted) {
  auto window = trusted_window(call, trusted);
  if (!window) return;
  const bool signed_in =
      shared_signin_enabled() && holds_shared_record(shared_signin::make_signin_vault(shared_signin::vault_dir()));
  call.reply.resolve(shell::Json{{"signed_in", signed_in}});
}

}  // namespace kevra::signin
