#include "src/main/dispatcher.h"

#include "platform/shell/app.h"
#include "src/main/command_table.h"

namespace kevra::main {

bool invoke_handler_entry(shell::InvokeCall& call) { return handle_invoke(call); }

bool handle_invoke(shell::InvokeCall& call) {
  const CommandEntry* command = lookup_command(call.command);
  if (command == nullptr || command->body == nullptr) return false;
  if (command->run == RunKind::Inline) {
    command->body(call);
    return true;
  }
  // The whole call moves into a task, which decodes its arguments and replies later.
  if (!call.app) return false;
  call.app->runtime().spawn([body = command->body, task_call = std::move(call)]() mutable { body(task_call); });
  return true;
}

}  // namespace kevra::main
