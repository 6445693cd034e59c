#include "src/main/window_address.h"

namespace kevra::main {

std::string window_address_for(std::string_view start_address) { return std::string(start_address); }

}  // namespace kevra::main
