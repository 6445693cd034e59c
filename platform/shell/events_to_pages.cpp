// Events emitted to pages: a dispatch through the page-script API, evaluated in the top frame of every
// window; pages receive them through listen().
#include <webkit2/webkit2.h>

#include <vector>

#include "platform/shell/app.h"
#include "platform/shell/app_impl.h"
#include "platform/shell/window_impl.h"

namespace kevra::shell {

Status AppHandle::emit(std::string_view event, const nlohmann::json& payload) const {
  return emit_json(event, payload.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Status AppHandle::emit_json(std::string_view event, std::string payload_json) const {
  // JSON is a valid script expression, so both values are written as JSON.
  std::string script = "window.__KEVRA_SHELL__&&window.__KEVRA_SHELL__.__dispatch(";
  script += Json(std::string(event)).dump(-1, ' ', false, Json::error_handler_t::replace);
  script += ',';
  script += payload_json;
  script += ");";
  std::weak_ptr<AppImpl> weak = impl_;
  return impl_->loop->post([weak, script = std::move(script)] {
    auto app = weak.lock();
    if (!app) return;
    std::vector<std::shared_ptr<WindowImpl>> windows;
    {
      std::lock_guard lock(app->windows_mu);
      for (auto& [label, window] : app->windows) windows.push_back(window);
    }
    for (auto& window : windows) {
      if (window->closed.load() || !window->view) continue;
      webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
    }
  });
}

}  // namespace kevra::shell
