// The page path that the hand-off address carries as "next".
#pragma once

#include <string>
#include <string_view>

namespace kevra::shared_signin {

// The path, query and fragment of an address, always starting with exactly one "/": scheme, host,
// port and user information are dropped; an address with nothing after its host gives "/".
std::string normalize_path(std::string_view address);

}  // namespace kevra::shared_signin
