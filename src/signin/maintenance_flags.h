// The two command-line maintenance flags of the shared sign-in.
#pragma once

#include <string>
#include <vector>

namespace kevra::signin {

// Answers "--kevra-signin-state" or "--kevra-signout" and ends the process when one is given;
// returns when neither is, and start-up goes on.
void maintenance_answer(const std::vector<std::string>& args);

}  // namespace kevra::signin
