// What the main window opens for its first address.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/shell/window.h"

namespace kevra::main {

// True when `address` begins with "http" exactly (lower case, byte for byte).
bool starts_with_http(std::string_view address);

// An address beginning with "http" opens as an external URL; anything else opens the embedded
// "index.html". Fails with the parser's reason when an "http..." address does not parse.
Result<shell::WindowTarget, std::string> window_target_for(std::string_view window_address);

}  // namespace kevra::main
