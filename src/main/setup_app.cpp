#include "src/main/setup_app.h"

#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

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

namespace {

// The two halves of the main window's start, which meet on the UI thread in either order: the window,
// built held while the hand-off runs, and the first address the hand-off decided.
struct MainWindowStart {
  SetupValues values;
  std::optional<shell::Window> window;
  std::optional<shell::WindowTarget> target;
  bool opened = false;
};

// UI thread: opens the window once both halves are there, then installs the sign-out watch on it.
void open_when_ready(MainWindowStart& start) {
  if (!start.window || !start.target || start.opened) return;
  start.opened = true;
  Status opened = start.window->open(*start.target);
  if (!opened) shell::fail_setup(opened.error());
  signin::install_signout_watch(*start.window, start.values.start_address);
}

// The hand-off's blocking steps (keyring, lock, two exchanges), off the UI thread, which meanwhile
// builds the window and serves the start-up of its network process.
void decide_first_address(const shell::AppHandle& app, const std::shared_ptr<MainWindowStart>& start) {
  const std::string window_address = signin::shared_session_start(start->values.start_address);

  auto target = window_target_for(window_address);
  if (!target) os::fatal("invalid start address: " + target.error());

  // The loop gone means the process is ending: no window to open.
  (void)app.run_on_ui([start, target = std::move(target).value()]() mutable {
    start->target = std::move(target);
    open_when_ready(*start);
  });
}

}  // namespace

Status setup_app(shell::AppHandle& app, const SetupValues& values) {
  // Registered empty before any page exists; a value registered earlier stays.
  app.manage(std::make_shared<UpdateSlot>());

  auto start = std::make_shared<MainWindowStart>();
  start->values = values;
  bool on_thread = true;
  try {
    std::thread(decide_first_address, app, start).detach();
  } catch (const std::system_error&) {
    on_thread = false;
  }

  const std::string language = boot_language(app.context().settings);

  shell::WindowConfig config =
      main_window_config(shell::WindowTarget{}, values.title, main_window_init_script(values.start_address, language));
  config.held = true;
  auto window = app.build_window(std::move(config));
  if (!window) return Err(std::move(window).error());

  if (starts_with_http(values.start_address)) {
    // Delivery may fail; the window then keeps WebKit's own error page.
    (void)window->with_webview([title = window_title(), start_address = values.start_address](WebKitWebView* view) {
      install_offline_page(view, title, start_address);
    });
  }

  // Posted after the offline page, so that its handler is there before the first load starts.
  (void)app.run_on_ui([start, built = std::move(window).value()] {
    start->window = built;
    open_when_ready(*start);
  });
  if (!on_thread) decide_first_address(app, start);
  return {};
}

}  // namespace kevra::main
