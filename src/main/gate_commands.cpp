#include "platform/shell/invoke_args.h"
#include "src/main/dispatcher_commands.h"
#include "src/main/trusted_caller.h"

namespace kevra::main {

void kevra_gate_show(shell::InvokeCall& call) {
  auto window = shell::calling_window(call);
  if (!window) return call.reply.reject(std::move(window).error());
  if (!is_trusted_caller(*window)) return call.reply.reject("gate: not the application's own page");
  auto shown = window->show();
  if (!shown) return call.reply.reject(shown.error());
  call.reply.resolve(nullptr);
}

void kevra_app_ready(shell::InvokeCall& call) {
  auto window = shell::calling_window(call);
  if (!window) return call.reply.reject(std::move(window).error());
  if (!is_trusted_caller(*window)) return call.reply.reject("ready: not the application's own page");
  call.reply.resolve(nullptr);
}

}  // namespace kevra::main
