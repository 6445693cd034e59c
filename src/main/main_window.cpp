#include "src/main/main_window.h"

#include "src/main/pages/desktop_bridge_script.h"
#include "src/main/pages/script_string_literal.h"

namespace kevra::main {

std::string main_window_init_script(std::string_view start_address, std::string_view boot_language) {
  std::string script = "window.__KV_PANEL_URL=" + script_string_literal(start_address) + ";\n";
  script += "window.__KV_BOOT_LANG=" + script_string_literal(boot_language) + ";\n";
  script += DESKTOP_BRIDGE_SCRIPT();
  return script;
}

shell::WindowConfig main_window_config(shell::WindowTarget target, std::string title, std::string init_script) {
  shell::WindowConfig config;
  config.label = "main";
  config.target = std::move(target);
  config.title = std::move(title);
  config.inner_size = {1280, 800};
  config.min_inner_size = shell::LogicalSize{480, 360};
  config.maximized = true;
  config.visible = true;
  config.main_frame_init_script = std::move(init_script);
  return config;
}

}  // namespace kevra::main
