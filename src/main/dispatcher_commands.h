// The bodies of the small commands whose whole logic is the dispatcher's own. Each replies once.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/shell/invoke.h"

namespace kevra::main {

// kevra_gate_open and kevra_gate_show: show the calling window, for the application's own page.
void kevra_gate_show(shell::InvokeCall& call);
// kevra_app_ready: answers null to the application's own page; does nothing else.
void kevra_app_ready(shell::InvokeCall& call);
// kevra_open_app_window: starts a second copy of the program on another panel address.
void kevra_open_app_window(shell::InvokeCall& call);

// The argument a second copy gets for the page's `url`: its serialized form when it is an https
// address on the built-in start address's host, else the refusal text.
Result<std::string, std::string> app_window_argument(std::string_view url);

}  // namespace kevra::main
