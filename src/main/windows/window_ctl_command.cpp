#include "src/main/windows/window_ctl_command.h"

#include "platform/shell/invoke_args.h"
#include "src/main/windows/window_size_rules.h"

namespace kevra::main {

Status run_window_op(const shell::Window& window, std::string_view op, std::optional<double> width,
                     std::optional<double> height) {
  if (op == "size") {
    // Leaving full screen and the maximised state first; their outcomes do not matter.
    (void)window.set_fullscreen(false);
    (void)window.unmaximize();
    Status sized = window.set_size(clamp_window_size(width, height, kWindowCtlBounds));
    if (!sized) return sized;
    (void)window.center();
    return {};
  }
  if (op == "close") return window.close();
  if (op == "front") {
    (void)window.show();
    return window.set_focus();
  }
  if (op == "framed") return window.set_decorations(true);
  if (op == "frameless") return window.set_decorations(false);
  if (op == "maximize") return window.maximize();
  if (op == "fullscreen") return window.set_fullscreen(true);
  return Err(std::string(kUnknownWindowOp));
}

void kevra_window_ctl(shell::InvokeCall& call) {
  auto window = shell::calling_window(call);
  if (!window) return call.reply.reject(std::move(window).error());
  auto op = shell::required_string(call, "op");
  if (!op) return call.reply.reject(std::move(op).error());
  auto width = shell::optional_f64(call, "width");
  if (!width) return call.reply.reject(std::move(width).error());
  auto height = shell::optional_f64(call, "height");
  if (!height) return call.reply.reject(std::move(height).error());
  Status done = run_window_op(*window, *op, *width, *height);
  if (!done) return call.reply.reject(done.error());
  call.reply.resolve(nullptr);
}

}  // namespace kevra::main
