#include <string>

#include "platform/shell/invoke_args.h"
#include "shared-signin/src/net/vault_dir.h"
#include "src/signin/signin_commands.h"
#include "src/signin/signin_switch.h"

namespace kevra::signin {
namespace {

using BlockingWrite = SigninOutcome (*)(const std::filesystem::path& dir, std::string_view input);

// Mint and share: the window and the one string argument, the caller test, the switch, then the
// blocking body on the vault directory computed here.
void write_command(shell::InvokeCall& call, CallerTest trusted, std::string_view key, BlockingWrite body) {
  auto window = shell::calling_window(call);
  if (!window) return call.reply.reject(std::move(window).error());
  auto input = shell::required_string(call, key);
  if (!input) return call.reply.reject(std::move(input).error());
  if (!admit_caller(call, *window, trusted)) return;
  if (!shared_signin_enabled()) return call.reply.resolve(false);
  auto dir = shared_signin::vault_dir();
  on_blocking_pool(
      call, [body, dir = std::move(dir), text = std::move(*input)] { return body(dir, text); },
      [call](const SigninOutcome& outcome) { reply_outcome(call, outcome); });
}

}  // namespace

void kevra_signin_mint(shell::InvokeCall& call, CallerTest trusted) {
  write_command(call, trusted, "access", mint_blocking);
}

void kevra_signin_share(shell::InvokeCall& call, CallerTest trusted) {
  write_command(call, trusted, "ticket", adopt_blocking);
}

}  // namespace kevra::signin
