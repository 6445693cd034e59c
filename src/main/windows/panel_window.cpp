#include "src/main/windows/panel_window.h"

#include "kevra/build_config.h"
#include "src/main/pages/app_host.h"
#include "src/main/pages/desktop_bridge_script.h"
#include "src/main/pages/script_string_literal.h"

namespace kevra::main {

Result<url::Url, std::string> panel_address(std::string_view url) {
  const auto& host = app_host();
  if (!host) return Err(std::string("kevra_open_window: no panel address"));
  auto address = url::parse(url);
  if (!address) return Err(std::string("kevra_open_window: bad address"));
  if (!is_https_on_host(*address, *host)) return Err(std::string("kevra_open_window: foreign host refused"));
  return std::move(address).value();
}

const std::string& panel_window_init_script() {
  static const std::string script = [] {
    auto built_in = url::parse(build_config::DEFAULT_START_ADDRESS);
    // The built-in address always parses (the command refuses every call before this otherwise).
    const std::string address = built_in ? built_in->href() : std::string(build_config::DEFAULT_START_ADDRESS);
    return "window.__KV_PANEL_URL=" + script_string_literal(address) + ";\n" + std::string(DESKTOP_BRIDGE_SCRIPT());
  }();
  return script;
}

shell::WindowConfig panel_window_config(std::string label, url::Url address, std::string title,
                                        shell::LogicalSize inner_size) {
  shell::WindowConfig config;
  config.label = std::move(label);
  config.target = shell::WindowTarget::external_url(std::move(address));
  config.title = std::move(title);
  config.inner_size = inner_size;
  config.visible = true;
  config.focused = true;
  config.main_frame_init_script = panel_window_init_script();
  return config;
}

}  // namespace kevra::main
