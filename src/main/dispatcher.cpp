#include "src/main/dispatcher.h"

#include "platform/shell/app.h"
#include "src/main/command_table.h"
#include "src/main/core_commands.h"

namespace kevra::core {

namespace {

// The inline commands with a body in this program so far; each replies before it returns. A table
// name without a body here is left to the shell ("Command ... not found").
bool run_inline(Command command, shell::InvokeCall& call) {
  switch (command) {
    case Command::GateOpen:
    case Command::GateShow: kevra_gate_show(call); return true;
    case Command::AppReady: kevra_app_ready(call); return true;
    case Command::OpenAppWindow: kevra_open_app_window(call); return true;
    default: return false;
  }
}

// The async commands with a body so far: each is moved whole into a task of the async runtime, which
// decodes its arguments and replies later.
using AsyncBody = void (*)(shell::InvokeCall&);

AsyncBody async_body(Command) { return nullptr; }

bool spawn_async(AsyncBody body, shell::InvokeCall& call) {
  if (body == nullptr || !call.app) return false;
  call.app->runtime().spawn([body, task_call = std::move(call)]() mutable { body(task_call); });
  return true;
}

}  // namespace

bool invoke_handler_entry(shell::InvokeCall& call) { return handle_invoke(call); }

bool handle_invoke(shell::InvokeCall& call) {
  auto command = lookup_command(call.command);
  if (!command) return false;
  if (run_kind(*command) == RunKind::Async) return spawn_async(async_body(*command), call);
  return run_inline(*command, call);
}

}  // namespace kevra::core
