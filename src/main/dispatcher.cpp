#include "src/main/dispatcher.h"

namespace kevra::core {

// Placeholder until the dispatcher lands: nothing is handled.
bool invoke_handler_entry(shell::InvokeCall& call) { return handle_invoke(call); }
bool handle_invoke(shell::InvokeCall&) { return false; }

}  // namespace kevra::core
