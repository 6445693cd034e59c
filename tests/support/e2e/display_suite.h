// A test suite around the real program: one private display for the whole suite, the hosts file
// written afresh before each test (a test may have left the application host unresolvable), and the
// fake service and the program started on that display.
//
//   class PanelE2e : public DisplaySuite {
//    protected:
//     static void SetUpTestSuite() { start_display({.window_manager = true}); }
//   };
//
// Without a SetUpTestSuite of its own a suite gets the default display. A suite that starts more in
// SetUpTestSuite wraps start_display() in ASSERT_NO_FATAL_FAILURE; one with its own TearDownTestSuite
// or SetUp calls this class's at its end or start.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/display/test_display.h"
#include "tests/support/e2e/sandbox.h"

namespace kevra::test::e2e {

struct DisplayOptions {
  std::string screen = "1280x800x24";
  // Openbox (see TestDisplay::Options): for tests of window states, sizes and focus.
  bool window_manager = false;
};

class DisplaySuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_display(); }
  static void TearDownTestSuite();
  void SetUp() override;

  // The suite's display, with a session bus.
  static void start_display(const DisplayOptions& options = {});

  // The fake service with `routes` and the trusted certificate, or `certificates`; nothing (and a
  // failure) when it does not start.
  static std::unique_ptr<FakeService> start_service(const nlohmann::json& routes);
  static std::unique_ptr<FakeService> start_service(const nlohmann::json& routes, const Certificates& certificates,
                                                    bool plain_http = false);
  // The program on the suite's display; nothing (and a failure) when it does not start.
  static std::unique_ptr<ShellProcess> start_shell(const ShellOptions& options = {});

  inline static TestDisplay* display_ = nullptr;
};

}  // namespace kevra::test::e2e
