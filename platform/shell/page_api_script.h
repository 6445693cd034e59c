// The shell's page-script API script (page_api.js), built into the program. The application context
// lists it in `page_script_api_scripts`; the shell injects every listed script into the top frame of
// each window at document start when the page-script API is switched on.
#pragma once

#include <string_view>

namespace kevra::embedded {
extern const std::string_view shell_page_api_script;
}  // namespace kevra::embedded
