#include "src/signin/signin_command_front.h"

#include "platform/shell/app.h"
#include "platform/shell/invoke_args.h"

namespace kevra::signin {

bool admit_caller(shell::InvokeCall& call, const shell::Window& window, CallerTest trusted) {
  if (trusted(window)) return true;
  call.reply.reject("no");
  return false;
}

std::optional<shell::Window> trusted_window(shell::InvokeCall& call, CallerTest trusted) {
  auto window = shell::calling_window(call);
  if (!window) {
    call.reply.reject(std::move(window).error());
    return std::nullopt;
  }
  if (!admit_caller(call, *window, trusted)) return std::nullopt;
  return std::move(window).value();
}

void on_blocking_pool(runtime::AsyncRuntime& runtime, std::function<SigninOutcome()> body, OutcomeHandler then) {
  runtime.run_blocking_then<SigninOutcome>(std::move(body),
                                           [then = std::move(then)](Result<SigninOutcome, runtime::TaskLost> finished) {
                                             if (!finished)
                                               return then(Err(shared_signin::SigninError::other("worker")));
                                             then(*finished);
                                           });
}

void on_blocking_pool(const shell::InvokeCall& call, std::function<SigninOutcome()> body, OutcomeHandler then) {
  if (!call.app) return then(Err(shared_signin::SigninError::other("worker")));
  on_blocking_pool(call.app->runtime(), std::move(body), std::move(then));
}

void reply_outcome(const shell::InvokeCall& call, const SigninOutcome& outcome) {
  if (outcome) {
    call.reply.resolve(*outcome);
  } else {
    call.reply.reject(outcome.error().word());
  }
}

}  // namespace kevra::signin
