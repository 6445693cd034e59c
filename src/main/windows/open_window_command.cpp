#include "src/main/windows/open_window_command.h"

#include "platform/shell/app.h"
#include "platform/shell/invoke_args.h"
#include "src/main/windows/panel_label.h"
#include "src/main/windows/panel_window.h"
#include "src/main/windows/window_size_rules.h"

namespace kevra::main {

void kevra_open_window(shell::InvokeCall& call) {
  auto url = shell::required_string(call, "url");
  if (!url) return call.reply.reject(std::move(url).error());
  auto width = shell::optional_f64(call, "width");
  if (!width) return call.reply.reject(std::move(width).error());
  auto height = shell::optional_f64(call, "height");
  if (!height) return call.reply.reject(std::move(height).error());
  auto wished_label = shell::optional_string(call, "label");
  if (!wished_label) return call.reply.reject(std::move(wished_label).error());
  auto title = shell::optional_string(call, "title");
  if (!title) return call.reply.reject(std::move(title).error());

  auto address = panel_address(*url);
  if (!address) return call.reply.reject(std::move(address).error());
  std::string label = panel_label(*wished_label);

  // An open window with the label is brought forward as it is: its address, title and size stay.
  if (auto open = call.app->get_window(label)) {
    (void)open->show();
    (void)open->set_focus();
    return call.reply.resolve(nullptr);
  }

  // Two calls with one new label may both get here; the shell builds windows one at a time on the UI
  // thread and refuses the second with its "already exists" text before making anything.
  auto built = call.app->build_window(panel_window_config(std::move(label), std::move(address).value(),
                                                          title->value_or(std::string(kDefaultPanelTitle)),
                                                          clamp_window_size(*width, *height, kPanelWindowBounds)));
  if (!built) return call.reply.reject(std::move(built).error());
  (void)built->set_focus();
  call.reply.resolve(nullptr);
}

}  // namespace kevra::main
