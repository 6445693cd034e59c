#include "src/main/setup_app.h"

#include <memory>

#include "platform/os/fatal.h"
#include "src/main/boot_language.h"
#include "src/main/main_window.h"
#include "src/main/offline_page.h"
#include "src/main/update/update_slot.h"
#include "src/main/window_target.h"
#include "src/main/window_title.h"
#include "src/signin/shared_session_start.h"
#include "src/signin/signout_watch.h"

namespace kevra::main {

Status setup_app(shell::AppHandle& app, const SetupValues& values) {
  // Registered empty before any page exists; a value registered earlier stays.
  app.manage(std::make_shared<UpdateSlot>());

  const std::string window_address = signin::shared_session_start(values.start_address);

  auto target = window_target_for(window_address);
  if (!target) os::fatal("invalid start address: " + target.error());

  const std::string language = boot_language(app.context().settings);

  auto window = app.build_window(main_window_config(std::move(target).value(), values.title,
                                                    main_window_init_script(values.start_address, language)));
  if (!window) return Err(std::move(window).error());

  if (starts_with_http(values.start_address)) {
    // Delivery may fail; the window then keeps WebKit's own error page.
    (void)window->with_webview([title = window_title(), start = values.start_address](WebKitWebView* view) {
      install_offline_page(view, title, start);
    });
  }

  signin::install_signout_watch(*window, values.start_address);

  return {};
}

}  // namespace kevra::main
