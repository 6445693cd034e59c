// The shared sign-in's part in the set-up step: where the main window starts.
#pragma once

#include <string>
#include <string_view>

namespace kevra::signin {

// The main window's first address: the ticket hand-off address when shared sign-in is on and the
// stored record could be carried over, else `start_address` itself, for the page's own sign-in.
// Remembers the vault's sign-out stamp as seen (switch on), writes one log line, and never fails.
// Runs once, on a thread of the set-up step, before the main window exists.
std::string shared_session_start(std::string_view start_address);

}  // namespace kevra::signin
