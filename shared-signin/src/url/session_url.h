// The ticket hand-off address that the main window opens at start-up.
#pragma once

#include <string>
#include <string_view>

namespace kevra::shared_signin {

// SIGNIN_BASE_ADDRESS + "/api/sso/session?ticket=" + escaped ticket + "&next=" + escaped next path.
std::string session_url(std::string_view ticket, std::string_view next_path);

}  // namespace kevra::shared_signin
