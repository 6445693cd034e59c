// Wall-clock time as the shared sign-in stores it.
#pragma once

#include <cstdint>

namespace kevra::shared_signin {

// Unix time in milliseconds from the precise wall clock; 0 for a clock set before 1970.
std::int64_t now_unix_ms();

}  // namespace kevra::shared_signin
