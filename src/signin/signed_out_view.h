// What a sign-out does to a web view: its data goes, then it shows the address where the page offers
// its sign-in.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "platform/shell/window.h"

namespace kevra::signin {

// Clears `window`'s browsing data (cookies included; a failure is ignored) and, once that is done,
// navigates it to `address`, so the page loaded there no longer sees the old cookies. Gives the
// navigation request's outcome, or nothing when `address` does not parse and the window was only
// cleared.
std::optional<Status> clear_and_show(const shell::Window& window, std::string_view address);

}  // namespace kevra::signin
