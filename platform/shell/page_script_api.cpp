#include "platform/shell/page_script_api.h"

namespace kevra::embedded {
// page_api.js, built into the program (cmake/KevraEmbed.cmake).
extern const std::string_view shell_page_api_script;
}  // namespace kevra::embedded

namespace kevra::shell {

std::string_view page_script_api_script() { return embedded::shell_page_api_script; }

}  // namespace kevra::shell
