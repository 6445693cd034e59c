// The shell application on GTK 3 and WebKitGTK 4.1: builder, event loop, registered state, windows by
// label, events to pages, exit request (the last four through AppHandle, platform/shell/app_handle.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/shell/app_context.h"
#include "platform/shell/app_handle.h"
#include "platform/shell/invoke.h"

namespace kevra::shell {

using SetupFn = std::function<Status(AppHandle&)>;

// Ends the process as a set-up step that returned `error` does: "Failed to setup app: <error>". For a
// set-up step that finishes its work after it has returned.
[[noreturn]] void fail_setup(const std::string& error);

class App {
 public:
  explicit App(std::shared_ptr<AppImpl> impl) : impl_(std::move(impl)) {}
  // Runs the event loop on the calling (main) thread, runs the set-up step once when the loop is
  // ready, and ends the process with the loop's exit code (0 when the last window closed).
  [[noreturn]] void run();
  // The same loop without ending the process: gives the exit code (0 when the last window closed,
  // otherwise the first exit request's code). Windows still open are destroyed before it returns.
  int run_loop();
  AppHandle handle() const { return AppHandle(impl_); }

 private:
  std::shared_ptr<AppImpl> impl_;
};

class AppBuilder {
 public:
  AppBuilder& invoke_handler(InvokeHandler handler);
  AppBuilder& setup(SetupFn setup);
  Result<App, std::string> build(AppContext context);

 private:
  InvokeHandler handler_;
  SetupFn setup_;
};

}  // namespace kevra::shell
