// Running a real shell application under the test display: a context built from test pages and
// grants, a driver thread that works the application from outside the UI thread, and script
// evaluation in a window's top document.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/shell/app.h"
#include "tests/support/wait/wait_until.h"

typedef struct _GtkWindow GtkWindow;

namespace kevra::test {

using namespace std::chrono_literals;

// Test pages, Brotli-compressed the way the program's own assets are.
class TestAssets {
 public:
  TestAssets& add(std::string path, std::string_view content);
  shell::EmbeddedAssetTable table() const;

 private:
  std::map<std::string, std::string, std::less<>> compressed_;
};

// Each command gets a grant for local pages and one for each remote origin pattern; `local_only`
// commands get only the first.
struct TestGrants {
  std::vector<std::string> commands;
  std::vector<std::string> window_globs = {"main", "w-*"};
  std::vector<std::string> remote_patterns = {};
  std::vector<std::string> local_only = {};
};

// A context with the page-script API on, the shell's own API script, and local-page grants.
shell::AppContext test_context(const TestAssets& assets, const TestGrants& grants, std::string identifier);

// The exit code run_app asks for when the driver returns without the loop having ended.
inline constexpr int kDriverReturned = 86;

// Builds the application with `handler`, runs `driver` on a thread of its own once the set-up step
// ran, and gives the loop's exit code. When the driver returns, the loop is ended with kDriverReturned
// unless it ended before.
int run_app(shell::AppContext context, shell::InvokeHandler handler, std::function<void(shell::AppHandle&)> driver);

// A window on a local asset page, or on an external address.
shell::WindowConfig local_window(std::string label, std::string page = "index.html");
shell::WindowConfig external_window(std::string label, const std::string& address);

// Builds the window and waits until its first page finished loading; nothing on failure.
std::optional<shell::Window> open_loaded(shell::AppHandle& app, shell::WindowConfig config);

// Evaluates `body` as an async function in the window's top document and gives its result as JSON, or
// the script's error text.
Result<nlohmann::json, std::string> evaluate(const shell::Window& window, const std::string& body,
                                             std::chrono::milliseconds timeout = 10s);

// Runs `fn` on the UI thread with the window's GTK window and waits for its result.
template <class T>
T on_ui(const shell::Window& window, std::function<T(GtkWindow*)> fn);

// Waits until `done` is true, checking every 20 ms; false on time-out.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

// Waits until the window's top document at `address_prefix` finished loading.
bool wait_loaded(const shell::Window& window, const std::string& address_prefix,
                 std::chrono::milliseconds timeout = 15s);

}  // namespace kevra::test
