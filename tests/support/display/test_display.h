// A private X display for tests that open real windows: Xvfb on a free display number, a private
// D-Bus session bus and, when asked, a window manager, all stopped when the value goes. Starting it
// sets this process's environment (DISPLAY, DBUS_SESSION_BUS_ADDRESS, and the switches that keep GTK
// and WebKit quiet and simple under Xvfb), so GTK and every child process started afterwards use it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::test {

class TestDisplay {
 public:
  struct Options {
    bool session_bus = true;  // without one, GLib may autolaunch a bus that outlives the test
    std::string screen = "1280x1024x24";
    // Openbox, which honours the window states and size hints that a bare Xvfb ignores (maximized,
    // minimum size); it decorates windows with a title bar and has no panels, so the work area is the
    // whole screen.
    bool window_manager = false;
  };

  static Result<std::unique_ptr<TestDisplay>, std::string> start(Options options);
  static Result<std::unique_ptr<TestDisplay>, std::string> start() { return start(Options{}); }

  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  const std::string& display() const { return display_; }          // for example ":12"
  const std::string& bus_address() const { return bus_address_; }  // empty without a session bus
  pid_t xvfb_pid() const { return xvfb_pid_; }

  // With the window manager: asks it to take the top-level window of process `pid` out of the
  // maximized state, or to give that window a size (the manager keeps it within the window's size
  // hints, its minimum size among them).
  Status unmaximize_window(pid_t pid) const;
  Status resize_window(pid_t pid, int width, int height) const;
  // With the window manager: raises the top-level window of process `pid` and gives it the focus.
  Status activate_window(pid_t pid) const;
  // With the window manager: asks the top-level window of process `pid` to close, as its close
  // button does.
  Status close_window(pid_t pid) const;

 private:
  TestDisplay() = default;
  Result<std::string, std::string> window_of(pid_t pid) const;  // wmctrl's id of its managed window
  Status ask_window_manager(pid_t pid, const std::vector<std::string>& request) const;

  std::string display_;
  std::string bus_address_;
  pid_t xvfb_pid_ = -1;
  pid_t bus_pid_ = -1;
  pid_t wm_pid_ = -1;
  std::unique_ptr<ScopedTempDir> wm_dir_;  // the manager's configuration and cache
};

}  // namespace kevra::test
