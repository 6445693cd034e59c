// The shell application's shared state (internal to platform/shell). Fields marked "UI thread" are
// touched only on the GTK main loop's thread; the others are guarded as noted.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

#include "platform/os/glib_ptr.h"
#include "platform/runtime/async_runtime.h"
#include "platform/shell/app.h"
#include "platform/shell/ui_loop.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace kevra::shell {

struct WindowImpl;

struct AppImpl {
  AppContext context;  // read-only once built
  InvokeHandler handler;
  SetupFn setup;
  std::shared_ptr<detail::UiLoop> loop;
  std::unique_ptr<runtime::AsyncRuntime> runtime;

  os::GObjectPtr<WebKitWebContext> web_context;  // UI thread
  os::GMainLoopPtr main_loop;                    // quit from any thread (GLib allows it)
  std::atomic<bool> exit_requested{false};
  std::atomic<int> exit_code{0};

  std::mutex state_mu;
  std::map<std::type_index, std::shared_ptr<void>> states;

  std::mutex windows_mu;
  std::map<std::string, std::shared_ptr<WindowImpl>, std::less<>> windows;

  // Ends the loop with `code` unless an end was requested before (the first request decides).
  void end_loop(int code);
  // UI thread: a window was destroyed; the last one ends the loop with 0.
  void window_destroyed(const std::string& label);
};

}  // namespace kevra::shell
