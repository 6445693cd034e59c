/*
 * Keeps one display for a suite in a static pointer, which start_display() fills and
 * TearDownTestSuite() deletes and sets back to null for the next suite. The start functions turn a
 * failed start into a test failure and a null pointer.
 */
#include "tests/support/e2e/display_suite.h"

#include "tests/support/e2e/program_under_test.h"

namespace kevra::test::e2e {

void DisplaySuite::start_display(const DisplayOptions& options) {
  auto display =
      TestDisplay::start({.session_bus = true, .screen = options.screen, .window_manager = options.window_manager});
  ASSERT_TRUE(display) << display.error();
  // Not reached when the start failed: the pointer stays null and SetUp() then fails each test.
  display_ = std::move(display).value().release();
}

void DisplaySuite::TearDownTestSuite() {
  delete display_;
  display_ = nullptr;
}

void DisplaySuite::SetUp() {
  ASSERT_TRUE(display_ != nullptr);
  ASSERT_TRUE(write_hosts(true));
}

std::unique_ptr<FakeService> DisplaySuite::start_service(const nlohmann::json& routes) {
  return start_service(routes, pki().value()->trusted);
}

std::unique_ptr<FakeService> DisplaySuite::start_service(const nlohmann::json& routes, const Certificates& certificates,
                                                         bool plain_http) {
  auto service = FakeService::start(routes, certificates, plain_http);
  // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_TRUE(service) << service.error();
  return service ? std::move(service).value() : nullptr;
}

std::unique_ptr<ShellProcess> DisplaySuite::start_shell(const ShellOptions& options) {
  auto shell = ShellProcess::start(kProgram, display_->display(), options);
  EXPECT_TRUE(shell) << shell.error();
  return shell ? std::move(shell).value() : nullptr;
}

}  // namespace kevra::test::e2e
