// Panel windows: the address a page may open one on, and the new window's settings and script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/shell/window.h"
#include "platform/url/url.h"

namespace kevra::main {

// The page's `url` parsed, when it is an https address on the built-in start address's host (port,
// user information, path, query and fragment are free); else the command's refusal text.
Result<url::Url, std::string> panel_address(std::string_view url);

// "window.__KV_PANEL_URL=" with the built-in start address as the parser writes it, then the desktop
// bridge script. Always the built-in address, also when the main window runs on one from the
// command line; no boot language line.
const std::string& panel_window_init_script();

// A new panel window: visible and focused, with its one main-frame script; everything else at the
// shell's defaults (no minimum size, not maximized).
shell::WindowConfig panel_window_config(std::string label, url::Url address, std::string title,
                                        shell::LogicalSize inner_size);

// The title of a panel window whose page gives none.
inline constexpr std::string_view kDefaultPanelTitle = "کورا";

}  // namespace kevra::main
