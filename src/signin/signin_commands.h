// The page's sign-in commands. Each replies exactly once: true or false (state: {"signed_in": bool}),
// or one word ("no", "busy", "refused", "no-vault", "bad-token", "bad-ticket", "unavailable",
// "bad-reply", "worker"). The front is the same for all: the shell decodes the arguments, then the
// caller must pass `trusted`, then the switch is read.
#pragma once

#include "platform/shell/invoke.h"
#include "src/signin/signin_command_front.h"

namespace kevra::signin {

// Inline, on the event-loop thread: reads the shared record without the lock; no network.
void kevra_signin_state(shell::InvokeCall& call, CallerTest trusted);

// Async bodies, on a worker of the async runtime; their store and network work runs on the
// blocking pool, and the reply follows on a worker once it is done.
void kevra_signin_mint(shell::InvokeCall& call, CallerTest trusted);   // `access`
void kevra_signin_share(shell::InvokeCall& call, CallerTest trusted);  // `ticket`
void kevra_signin_forget(shell::InvokeCall& call, CallerTest trusted);
// Also signs this window out locally: its web data is cleared and it goes back to the built-in start
// address, with the shared sign-in on or off.
void kevra_signin_forget_here(shell::InvokeCall& call, CallerTest trusted);

// The sign-out both forget commands share: `then` gets false at once with the switch off, else the
// outcome of forget_blocking on the blocking pool.
void forget_shared(const shell::InvokeCall& call, OutcomeHandler then);

}  // namespace kevra::signin
