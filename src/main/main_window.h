// The main window: its settings and its one initialization script.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell/window.h"

namespace kevra::main {

// "window.__KV_PANEL_URL=" and "window.__KV_BOOT_LANG=" lines, then the desktop bridge script.
std::string main_window_init_script(std::string_view start_address, std::string_view boot_language);

// Label "main", maximized and visible, 1280 x 800 when restored, at least 480 x 360.
shell::WindowConfig main_window_config(shell::WindowTarget target, std::string title, std::string init_script);

}  // namespace kevra::main
