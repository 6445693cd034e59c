// What the five sign-in commands share around their bodies: the trusted-caller test, the reply of an
// outcome, and running a blocking body on the runtime's blocking pool.
#pragma once

#include <functional>
#include <optional>

#include "platform/runtime/async_runtime.h"
#include "platform/shell/invoke.h"
#include "platform/shell/window.h"
#include "src/signin/signin_blocking.h"

namespace kevra::signin {

// The program's trusted-caller rule (the main window showing an https page of the application host).
// The command table hands it in: the rule belongs to the dispatcher, above this library.
using CallerTest = bool (*)(const shell::Window&);

// After the shell decoded the arguments: true when `window` passes `trusted`; otherwise the call is
// answered "no" and nothing else may happen.
bool admit_caller(shell::InvokeCall& call, const shell::Window& window, CallerTest trusted);
// The front of a command without arguments: the calling window once it passed `trusted`; otherwise
// the call is answered (the shell's own text, or "no").
std::optional<shell::Window> trusted_window(shell::InvokeCall& call, CallerTest trusted);

// Gets a blocking body's outcome, on a worker of the runtime.
using OutcomeHandler = std::function<void(const SigninOutcome&)>;

// The await of a blocking body: runs `body` on the blocking pool of `runtime`, then `then` with its
// outcome; a task that ended without a result (it failed or was dropped) gives "worker". The calling
// worker does not wait, so pending sign-in calls leave the workers to every other command.
void on_blocking_pool(runtime::AsyncRuntime& runtime, std::function<SigninOutcome()> body, OutcomeHandler then);
// The same on the call's runtime; "worker" at once when the call has none.
void on_blocking_pool(const shell::InvokeCall& call, std::function<SigninOutcome()> body, OutcomeHandler then);

// Answers true or false, or rejects with the failure's word.
void reply_outcome(const shell::InvokeCall& call, const SigninOutcome& outcome);

}  // namespace kevra::signin
