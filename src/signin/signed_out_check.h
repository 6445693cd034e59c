// Whether the user signed out of the shared sign-in somewhere else since this process last looked.
#pragma once

#include <string_view>

#include "platform/shell/window.h"

namespace kevra::signin {

// Compares the vault's sign-out stamp with the last one seen. On a newer stamp: remembers it, clears
// `main_window`'s browsing data (cookies included) and brings it back to `start_address`, where the
// page shows its sign-in wall. Gives whether the window is still there to be watched (also while its
// first page is loading).
bool check_signed_out_elsewhere(const shell::Window& main_window, std::string_view start_address);

}  // namespace kevra::signin
