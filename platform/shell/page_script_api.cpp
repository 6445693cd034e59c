#include "platform/shell/page_script_api.h"

namespace kevra::shell {

// Placeholder until the shell's page-script API lands: its owner replaces this file.
std::string_view page_script_api_script() { return {}; }

}  // namespace kevra::shell
