#include "kevra/build_config.h"
#include "shared-signin/src/net/signout_stamp.h"
#include "shared-signin/src/net/vault_dir.h"
#include "src/signin/signed_out_view.h"
#include "src/signin/signin_commands.h"
#include "src/signin/signin_log.h"
#include "src/signin/signin_switch.h"

namespace kevra::signin {
namespace {

// This window's own sign-out: the stamp just written counts as seen (so this process's watcher does
// not react to it), the web data goes and the window returns to the built-in start address, never a
// command-line one. Failures of the clearing and the navigation change nothing.
void sign_out_window(const shell::Window& window) {
  last_seen_signed_out_at().exchange(shared_signin::read_signed_out_at(shared_signin::vault_dir()));
  log_signin("forget: this app clears its cookies now");
  (void)clear_and_show(window, build_config::DEFAULT_START_ADDRESS);
}

}  // namespace

void forget_shared(const shell::InvokeCall& call, OutcomeHandler then) {
  if (!shared_signin_enabled()) return then(false);
  auto dir = shared_signin::vault_dir();
  on_blocking_pool(
      call, [dir = std::move(dir)] { return forget_blocking(dir); }, std::move(then));
}

void kevra_signin_forget(shell::InvokeCall& call, CallerTest trusted) {
  if (!trusted_window(call, trusted)) return;
  forget_shared(call, [call](const SigninOutcome& removed) { reply_outcome(call, removed); });
}

void kevra_signin_forget_here(shell::InvokeCall& call, CallerTest trusted) {
  auto window = trusted_window(call, trusted);
  if (!window) return;
  forget_shared(call, [call, window = *window](const SigninOutcome& removed) {
    if (removed) sign_out_window(window);
    reply_outcome(call, removed);
  });
}

}  // namespace kevra::signin
