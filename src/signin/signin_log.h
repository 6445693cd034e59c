// The shared sign-in's log lines: one line each on standard error, behind the family's prefix.
#pragma once

#include <string_view>

namespace kevra::signin {

// Writes "[kevra-signin] ", `message` and a line feed to standard error in one write.
void signin_log(std::string_view message);

}  // namespace kevra::signin
