// Watching for a sign-out in another shell of the family: a thread that checks every 1.5 s, and the
// main window's focus handler that checks whenever the window gains focus.
#pragma once

#include <chrono>
#include <string>

#include "platform/shell/window.h"

namespace kevra::signin {

inline constexpr std::chrono::nanoseconds kSignoutWatchPeriod =
    std::chrono::seconds(1) + std::chrono::nanoseconds(500'000'000);

// What the watcher thread and the focus handler each own: the main window and the plain start
// address (never the hand-off address).
struct WatchEnvironment {
  shell::Window main_window;
  std::string start_address;
};

// The watcher thread's body: sleeps a period, checks, and ends once the main window is gone.
void signout_watcher(WatchEnvironment watch);

// The main window's event handler: a check when the window gains focus, nothing for other events.
void on_main_window_event(const WatchEnvironment& watch, const shell::WindowEvent& event);

// With shared sign-in on (read again here), installs the focus handler (a failure to register is
// ignored) and starts the watcher on a detached thread of its own; a thread that cannot start is
// fatal. With it off, installs neither.
void install_signout_watch(const shell::Window& main_window, const std::string& start_address);

}  // namespace kevra::signin
