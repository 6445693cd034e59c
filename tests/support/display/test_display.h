// A private X display for tests that open real windows: Xvfb on a free display number and a private
// D-Bus session bus, both stopped when the value goes. Starting it sets this process's environment
// (DISPLAY, DBUS_SESSION_BUS_ADDRESS, and the switches that keep GTK and WebKit quiet and simple
// under Xvfb), so GTK and every child process started afterwards use it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/base/result.h"

namespace kevra::test {

class TestDisplay {
 public:
  struct Options {
    bool session_bus = true;       // without one, GLib may autolaunch a bus that outlives the test
    std::string screen = "1280x1024x24";
  };

  static Result<std::unique_ptr<TestDisplay>, std::string> start(Options options);
  static Result<std::unique_ptr<TestDisplay>, std::string> start() { return start(Options{}); }

  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  const std::string& display() const { return display_; }          // for example ":12"
  const std::string& bus_address() const { return bus_address_; }  // empty without a session bus
  pid_t xvfb_pid() const { return xvfb_pid_; }

 private:
  TestDisplay() = default;

  std::string display_;
  std::string bus_address_;
  pid_t xvfb_pid_ = -1;
  pid_t bus_pid_ = -1;
};

}  // namespace kevra::test
