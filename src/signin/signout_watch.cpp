#include "src/signin/signout_watch.h"

#include <system_error>
#include <thread>
#include <utility>

#include "platform/os/fatal.h"
#include "src/signin/signed_out_check.h"
#include "src/signin/signin_switch.h"

namespace kevra::signin {

void signout_watcher(WatchEnvironment watch) {
  do {
    std::this_thread::sleep_for(kSignoutWatchPeriod);
  } while (check_signed_out_elsewhere(watch.main_window, watch.start_address));
}

void on_main_window_event(const WatchEnvironment& watch, const shell::WindowEvent& event) {
  if (event.kind == shell::WindowEvent::Kind::Focused && event.focused) {
    (void)check_signed_out_elsewhere(watch.main_window, watch.start_address);
  }
}

void install_signout_watch(const shell::Window& main_window, const std::string& start_address) {
  if (!shared_signin_enabled()) return;
  (void)main_window.on_window_event([watch = WatchEnvironment{main_window, start_address}](
                                        const shell::WindowEvent& event) { on_main_window_event(watch, event); });
  try {
    std::thread(signout_watcher, WatchEnvironment{main_window, start_address}).detach();
  } catch (const std::system_error& error) {
    os::fatal(std::string("failed to spawn thread: ") + error.what());
  }
}

}  // namespace kevra::signin
