// The shell's page-script API: the script that defines the global page-script object (its invoke
// function first) on every page the shell hosts while the API is switched on.
#pragma once

#include <string_view>

namespace kevra::shell {

// The script text; it lives as long as the program.
std::string_view page_script_api_script();

}  // namespace kevra::shell
