// The address the main window belongs to, chosen once from the command line.
#pragma once

#include <string>
#include <vector>

namespace kevra::main {

// The second argument exactly as given when it is an https address on the built-in start address's
// host (any port); otherwise, and for an argument that is not valid UTF-8, the built-in address.
std::string choose_start_address(const std::vector<std::string>& args);

}  // namespace kevra::main
