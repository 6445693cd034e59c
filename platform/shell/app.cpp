/*
 * Builds the application and carries it through its life: build fills one shared AppImpl, run_loop
 * posts the set-up step and runs the GLib loop, and AppHandle reaches the same state from other
 * threads. Work for the UI thread goes through UiLoop, while an exit request goes to the GLib loop
 * as an idle source. The state map and the window map each have their own mutex. Once the loop
 * ends, UiLoop is shut down before the remaining windows are destroyed.
 */
#include "platform/shell/app.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/os/fatal.h"
#include "platform/shell/app_impl.h"
#include "platform/shell/window_builder.h"
#include "platform/shell/window_impl.h"

namespace kevra::shell {
namespace {

// hardware_concurrency may give 0 when the count is unknown, so 0 and 1 both become 2, while 8
// stays 8.
unsigned worker_count() {
  unsigned n = std::thread::hardware_concurrency();
  return n < 2 ? 2 : n;
}

// Enough for every blocking wait the commands may hold at once.
constexpr unsigned kMaxBlockingThreads = 64;

}  // namespace

void AppImpl::end_loop(int code) {
  // exchange lets just the first caller pass; later ones return before they can overwrite the exit
  // code.
  if (exit_requested.exchange(true)) return;
  exit_code.store(code);
  // Through the loop itself, so that a request made before the loop runs still ends it.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer ending) -> gboolean {
        // The idle source holds its own reference to the loop, dropped by the destroy notify, so
        // the pointer is still valid here.
        g_main_loop_quit(static_cast<GMainLoop*>(ending));
        return G_SOURCE_REMOVE;
      },
      g_main_loop_ref(main_loop.get()), [](gpointer ending) { g_main_loop_unref(static_cast<GMainLoop*>(ending)); });
}

void AppImpl::window_destroyed(const std::string& label) {
  bool last = false;
  {
    std::lock_guard lock(windows_mu);
    windows.erase(label);
    last = windows.empty();
  }
  if (last) end_loop(0);
}

void fail_setup(const std::string& error) { os::fatal("Failed to setup app: " + error); }

// --- AppBuilder -------------------------------------------------------------------------------------

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupFn setup) {
  setup_ = std::move(setup);
  return *this;
}

Result<App, std::string> AppBuilder::build(AppContext context) {
  // Tested before the handler and set-up step are moved out, so a failed build leaves the builder
  // as it was.
  if (!gtk_init_check(nullptr, nullptr)) return Err(std::string("cannot open the display"));
  auto impl = std::make_shared<AppImpl>();
  impl->context = std::move(context);
  impl->handler = std::move(handler_);
  impl->setup = std::move(setup_);
  impl->loop = std::make_shared<detail::UiLoop>();
  impl->runtime = std::make_unique<runtime::AsyncRuntime>(worker_count(), kMaxBlockingThreads);
  impl->main_loop.reset(g_main_loop_new(nullptr, FALSE));
  return App(std::move(impl));
}

// --- App --------------------------------------------------------------------------------------------

int App::run_loop() {
  if (!impl_->loop->on_ui_thread()) os::fatal("the event loop must run on the thread that built the application");
  // A weak reference keeps the queued step from prolonging the application's life.
  std::weak_ptr<AppImpl> weak = impl_;
  (void)impl_->loop->post([weak] {
    auto app = weak.lock();
    if (!app || !app->setup) return;
    AppHandle handle(app);
    Status status = app->setup(handle);
    if (!status) fail_setup(status.error());
  });
  g_main_loop_run(impl_->main_loop.get());
  // Turns end_loop into a no-op from here on, so windows destroyed below cannot alter the exit
  // code.
  impl_->exit_requested.store(true);
  impl_->loop->shut_down();

  // Pointers are gathered under the lock and destroyed after it, because window_destroyed takes
  // the same mutex and erases from the map being walked.
  std::vector<GtkWidget*> open;
  {
    std::lock_guard lock(impl_->windows_mu);
    for (auto& [label, window] : impl_->windows) {
      if (window->window) open.push_back(window->window);
    }
  }
  for (GtkWidget* window : open) gtk_widget_destroy(window);
  return impl_->exit_code.load();
}

void App::run() {
  int code = run_loop();
  std::fflush(stdout);
  std::exit(code);
}

// --- AppHandle --------------------------------------------------------------------------------------

bool AppHandle::manage_erased(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(impl_->state_mu);
  return impl_->states.emplace(type, std::move(value)).second;
}

std::shared_ptr<void> AppHandle::state_erased(std::type_index type) const {
  std::lock_guard lock(impl_->state_mu);
  auto it = impl_->states.find(type);
  return it == impl_->states.end() ? nullptr : it->second;
}

Status AppHandle::request_exit(int code) const {
  // Success means the loop was alive, not that this code wins: after request_exit(3),
  // request_exit(5) also succeeds, yet the exit code stays 3.
  if (!impl_->loop->alive()) return Err(std::string(detail::kLoopGone));
  impl_->end_loop(code);
  return {};
}

Status AppHandle::run_on_ui(std::function<void()> fn) const { return impl_->loop->post(std::move(fn)); }

std::optional<Window> AppHandle::get_window(std::string_view label) const {
  std::lock_guard lock(impl_->windows_mu);
  auto it = impl_->windows.find(label);
  // A window marked closed may still be in the map; it counts as absent.
  if (it == impl_->windows.end() || it->second->closed.load()) return std::nullopt;
  return Window(it->second);
}

Result<Window, std::string> AppHandle::build_window(WindowConfig config) const {
  auto impl = impl_;
  return impl_->loop->call<Window>(
      [impl, config = std::move(config)]() mutable { return detail::create_window(impl, std::move(config)); });
}

const AppContext& AppHandle::context() const { return impl_->context; }

runtime::AsyncRuntime& AppHandle::runtime() const { return *impl_->runtime; }

}  // namespace kevra::shell
