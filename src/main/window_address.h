// The main window's first address.
#pragma once

#include <string>
#include <string_view>

namespace kevra::main {

// Where the main window starts. This is where the shared sign-in start-up hands over its ticket
// address; until that start-up exists the window starts on the start address itself.
std::string window_address_for(std::string_view start_address);

}  // namespace kevra::main
