// A window's GTK and WebKit signals: its events, the committed address of its top document, its end.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/shell/app_impl.h"
#include "platform/shell/invoke_channel.h"
#include "platform/shell/window_builder.h"
#include "platform/shell/window_impl.h"
#include "platform/url/url.h"

namespace kevra::shell {
namespace {

WindowImpl& of(gpointer data) { return *static_cast<WindowImpl*>(data); }

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  of(data).dispatch({WindowEvent::Kind::Focused, true});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  of(data).dispatch({WindowEvent::Kind::Focused, false});
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  WindowImpl& window = of(data);
  bool resized = event->width != window.last_width || event->height != window.last_height;
  bool moved = event->x != window.last_x || event->y != window.last_y;
  window.last_width = event->width;
  window.last_height = event->height;
  window.last_x = event->x;
  window.last_y = event->y;
  if (resized) window.dispatch({WindowEvent::Kind::Resized, false});
  if (moved) window.dispatch({WindowEvent::Kind::Moved, false});
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  of(data).dispatch({WindowEvent::Kind::CloseRequested, false});
  return FALSE;  // the window closes
}

void on_destroy(GtkWidget* widget, gpointer data) {
  WindowImpl& window = of(data);
  std::shared_ptr<WindowImpl> keep = window.self.lock();  // the app's map may hold the last reference
  window.closed.store(true);
  g_signal_handlers_disconnect_by_data(widget, data);
  if (window.view) g_signal_handlers_disconnect_by_data(window.view, data);
  if (window.content) g_signal_handlers_disconnect_by_data(window.content.get(), data);
  window.content.reset();
  window.view = nullptr;
  window.window = nullptr;
  window.dispatch({WindowEvent::Kind::Destroyed, false});
  window.handlers.clear();
  if (auto app = window.app.lock()) app->window_destroyed(window.label);
}

// The committed address: taken when a navigation commits, and on same-document navigations (the
// "uri" property changes without a load in flight). A provisional address is never taken.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  WindowImpl& window = of(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED: window.load_in_flight = true; break;
    case WEBKIT_LOAD_COMMITTED:
      window.load_in_flight = false;
      window.committed_once = true;
      if (const char* uri = webkit_web_view_get_uri(view)) window.set_committed_address(uri);
      break;
    case WEBKIT_LOAD_FINISHED: window.load_in_flight = false; break;
    case WEBKIT_LOAD_REDIRECTED: break;
  }
}

// Scheme, host and port alike: a same-document navigation never leaves its origin.
bool same_origin(const Result<url::Url, std::string>& committed, const char* uri) {
  auto other = url::parse(uri);
  return committed && other && committed->scheme == other->scheme && committed->host == other->host &&
         committed->port == other->port;
}

void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  WindowImpl& window = of(data);
  // A navigation sets "is-loading" before it announces its provisional address; a same-document
  // navigation changes the address with nothing loading.
  if (window.load_in_flight || !window.committed_once || webkit_web_view_is_loading(view)) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && same_origin(window.committed_url(), uri)) window.set_committed_address(uri);
}

}  // namespace

void WindowImpl::set_committed_address(std::string_view address) {
  Result<url::Url, std::string> parsed = Err(std::string());
  InvokeOrigin origin;
  if (auto p = url::parse(address)) {
    origin = invoke_origin_of(*p);
    parsed = std::move(p).value();
  } else {
    parsed = Err(std::move(p).error().message);
  }
  committed_origin_ = std::move(origin);
  std::lock_guard lock(address_mu_);
  committed_url_ = std::move(parsed);
}

Result<url::Url, std::string> WindowImpl::committed_url() const {
  std::lock_guard lock(address_mu_);
  return committed_url_;
}

void WindowImpl::dispatch(const WindowEvent& event) {
  // A handler may register another one; index so that the vector may grow meanwhile.
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    auto handler = handlers[i];
    handler(event);
  }
}

namespace detail {

void connect_window_signals(WindowImpl& window) {
  g_signal_connect(window.window, "focus-in-event", G_CALLBACK(on_focus_in), &window);
  g_signal_connect(window.window, "focus-out-event", G_CALLBACK(on_focus_out), &window);
  g_signal_connect(window.window, "configure-event", G_CALLBACK(on_configure), &window);
  g_signal_connect(window.window, "delete-event", G_CALLBACK(on_delete), &window);
  g_signal_connect(window.window, "destroy", G_CALLBACK(on_destroy), &window);
  g_signal_connect(window.view, "load-changed", G_CALLBACK(on_load_changed), &window);
  g_signal_connect(window.view, "notify::uri", G_CALLBACK(on_uri_changed), &window);
}

}  // namespace detail
}  // namespace kevra::shell
