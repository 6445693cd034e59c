// The shared sign-in's log: one line on standard error per event, read by people and by tests.
#pragma once

#include <string_view>

namespace kevra::signin {

// Writes "[kevra-signin] ", `message` and a line feed to standard error in one write, so lines from
// several threads never interleave.
void log_signin(std::string_view message);

}  // namespace kevra::signin
