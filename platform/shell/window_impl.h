// A window's state (internal to platform/shell). The GTK and WebKit pointers are touched only on the
// UI thread; `closed` and the committed address may be read from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/glib_ptr.h"
#include "platform/shell/acl.h"
#include "platform/shell/ui_loop.h"
#include "platform/shell/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace kevra::shell {

struct AppImpl;

inline constexpr const char* kWindowClosed = "the window is closed";

struct WindowImpl {
  std::string label;
  std::weak_ptr<AppImpl> app;
  std::weak_ptr<WindowImpl> self;
  std::shared_ptr<detail::UiLoop> loop;

  // UI thread.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  os::GObjectPtr<WebKitUserContentManager> content;
  std::string invoke_key;  // known only to this window's page-script API
  std::string web_process_group;
  bool shares_web_process = false;  // its view was made related to another window's
  // A held window's visibility and focus, applied when it opens.
  std::optional<std::pair<bool, bool>> held_visible_focused;
  bool load_in_flight = false;
  bool committed_once = false;
  int last_width = 0, last_height = 0, last_x = 0, last_y = 0;
  std::vector<std::function<void(const WindowEvent&)>> handlers;

  std::atomic<bool> closed{false};

  // UI thread. The address is parsed once here, not on every call that asks for it.
  void set_committed_address(std::string_view address);
  // Any thread.
  Result<url::Url, std::string> committed_url() const;
  // UI thread, which alone sets it: read in place by every invoke, without a lock or a copy.
  const InvokeOrigin& committed_origin() const { return committed_origin_; }

  // UI thread: hands `event` to every registered handler.
  void dispatch(const WindowEvent& event);

 private:
  mutable std::mutex address_mu_;
  Result<url::Url, std::string> committed_url_ = Err(std::string("the window has no committed address yet"));
  InvokeOrigin committed_origin_;  // UI thread
};

}  // namespace kevra::shell
