// Web-view windows by label. A Window is a cheap, copyable handle; every operation may be called from
// any thread: the work is handed to the GTK main loop and the caller waits for its outcome.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/result.h"
#include "platform/url/url.h"

typedef struct _WebKitWebView WebKitWebView;

namespace kevra::shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// What a window opens: an external address, or a path of the embedded assets served by our scheme.
struct WindowTarget {
  enum class Kind { External, LocalAsset };
  Kind kind = Kind::LocalAsset;
  url::Url external;       // Kind::External
  std::string asset_path;  // Kind::LocalAsset, for example "index.html"

  static WindowTarget external_url(url::Url address) { return {Kind::External, std::move(address), {}}; }
  static WindowTarget local_asset(std::string path) { return {Kind::LocalAsset, {}, std::move(path)}; }
};

struct WindowConfig {
  std::string label;
  WindowTarget target;
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  // One script for the main frame only, at document start, after the shell's page-script API.
  std::optional<std::string> main_frame_init_script;
  // Windows that name one group share a web process, each with its own scripts, settings and invoke
  // channel; none (empty) gives the window a web process of its own.
  std::string web_process_group;
  // Built with its web view (whose processes start at once) but neither loaded nor shown: `target`
  // is not used, and Window::open gives the window its first address and shows it as asked above.
  bool held = false;
};

struct WindowEvent {
  enum class Kind { Focused, Resized, Moved, CloseRequested, Destroyed };
  Kind kind = Kind::Focused;
  bool focused = false;  // Kind::Focused: gained (true) or lost (false)
};

struct WindowImpl;

class Window {
 public:
  explicit Window(std::shared_ptr<WindowImpl> impl) : impl_(std::move(impl)) {}

  const std::string& label() const;
  // The committed address of the window's top document (never a provisional one); an error also while
  // the first page has not committed yet.
  Result<url::Url, std::string> current_url() const;
  // False once the window was destroyed or its event loop ended: nothing can reach it any more.
  bool is_open() const;

  Status show() const;
  Status close() const;
  Status set_focus() const;
  Status maximize() const;
  Status unmaximize() const;
  Status set_fullscreen(bool on) const;
  Status set_decorations(bool on) const;
  Status set_size(LogicalSize inner) const;
  // Centres the window on its monitor's work area for the size it has now: a resize asked for just
  // before is applied later, when the window system confirms it, and is not seen here.
  Status center() const;
  // Sets the inner size and centres the window for that size (the minimum inner size included), in
  // one step on the UI thread, so that calls at once each centre for their own size. The outcome is
  // the resize's; a failed centring does not change it.
  Status set_size_centered(LogicalSize inner) const;
  Status navigate(const url::Url& address) const;
  // A held window (WindowConfig::held): loads `target` and shows the window as its config asked.
  // Fails for a window that is not held, or no longer.
  Status open(const WindowTarget& target) const;
  Status clear_all_browsing_data() const;
  // Clears the web view's browsing data (cookies included) and only once the clearing completed,
  // successfully or not, starts loading `address`, so the new page never sees the old data. Same
  // outcome as navigate: accepted, or the window or its loop is gone. On the UI thread it does not
  // wait for the clearing; elsewhere it waits until the navigation was started.
  Status clear_browsing_data_then_navigate(const url::Url& address) const;

  // Registers a handler for every event of this window; it runs on the UI thread.
  Status on_window_event(std::function<void(const WindowEvent&)> handler) const;
  // Runs `fn` on the UI thread with the native web view; does not wait.
  Status with_webview(std::function<void(WebKitWebView*)> fn) const;

 private:
  std::shared_ptr<WindowImpl> impl_;
};

}  // namespace kevra::shell
