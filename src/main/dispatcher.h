// The command dispatcher: the shell's one command handler.
#pragma once

#include "platform/shell/invoke.h"

namespace kevra::main {

// The closure registered on the shell builder; forwards to handle_invoke.
bool invoke_handler_entry(shell::InvokeCall& call);
// True for the handled names (after an inline reply or after starting the task); false otherwise.
bool handle_invoke(shell::InvokeCall& call);

}  // namespace kevra::main
