/*
 * Turns calls on a window handle into GTK and WebKit calls on the UI thread. Most operations go
 * through with_live_window, which hands a closure to the window's loop and returns that closure's
 * Status. Clearing web data ends in a later WebKit callback, so the two clearing operations use
 * call_later and report through `done` instead. The closures share ownership of the WindowImpl, so
 * its state outlives a window destroyed meanwhile, and they test `closed` again on the UI thread,
 * where destruction sets it and nulls the pointers.
 */
#include "platform/shell/window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

#include "platform/os/glib_ptr.h"
#include "platform/shell/app_impl.h"
#include "platform/shell/window_builder.h"
#include "platform/shell/window_impl.h"

namespace kevra::shell {
namespace {

// Runs `op` on the UI thread with the live window and waits for its outcome.
Status with_live_window(const std::shared_ptr<WindowImpl>& impl, std::function<Status(WindowImpl&)> op) {
  // Only a shortcut that spares a turn of the loop: the window may still close before the closure
  // runs, so the test inside it is the one that counts.
  if (impl->closed.load()) return Err(std::string(kWindowClosed));
  return impl->loop->call_status([impl, op = std::move(op)]() -> Status {
    // The destroy handler runs on this same thread, so what is tested here still holds when `op`
    // starts.
    if (impl->closed.load() || !impl->window) return Err(std::string(kWindowClosed));
    return op(*impl);
  });
}

GtkWindow* gtk_of(WindowImpl& w) { return GTK_WINDOW(w.window); }

// UI thread, live window: starts clearing all of the web view's website data; WebKit finishes it
// later, and `finished` then gets the outcome on the UI thread.
void clear_web_data(WindowImpl& w, std::function<void(Status)> finished) {
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(w.view);
  // The C callback carries a single pointer, so the function moves to the heap and belongs to the
  // pending operation until the callback takes it back.
  auto* pending = new std::function<void(Status)>(std::move(finished));
  // A time span of 0 means data of any age, not just recent data.
  webkit_website_data_manager_clear(
      data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer p) {
        // Owned again from here on, so it is freed after either outcome.
        std::unique_ptr<std::function<void(Status)>> finish(static_cast<std::function<void(Status)>*>(p));
        GError* raw_error = nullptr;
        const bool cleared =
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &raw_error);
        os::GErrorPtr error(raw_error);
        if (cleared) {
          (*finish)({});
        } else {
          (*finish)(Err(std::string(error ? error->message : "clearing the browsing data failed")));
        }
      },
      pending);
}

Status check_size(LogicalSize inner) {
  // Written as negated comparisons so that NaN, for which every comparison is false, is refused
  // too.
  if (!(inner.width >= 1) || !(inner.height >= 1)) return Err(std::string("the size must be at least 1 x 1"));
  return {};
}

// UI thread: asks for the inner size; gives the size the window will take, never below the web
// view's minimum. GTK sizes are logical pixels already; the display's scale factor is GTK's business.
std::pair<int, int> resize(WindowImpl& w, LogicalSize inner) {
  // Rounds to the nearest whole pixel: 800.4 gives 800, 800.5 gives 801.
  const int width = static_cast<int>(inner.width + 0.5), height = static_cast<int>(inner.height + 0.5);
  gtk_window_resize(gtk_of(w), width, height);
  // GTK reports -1 for a dimension without a minimum, which the max below ignores: 300 x 200 asked
  // with a minimum of 400 x -1 gives 400 x 200.
  int min_width = -1, min_height = -1;
  gtk_widget_get_size_request(GTK_WIDGET(w.view), &min_width, &min_height);
  return {std::max(width, min_width), std::max(height, min_height)};
}

// UI thread: moves the window so that an inner area of width x height sits centred on its monitor's
// work area.
Status center_for(WindowImpl& w, int width, int height) {
  GdkDisplay* display = gtk_widget_get_display(w.window);
  GdkWindow* native = gtk_widget_get_window(w.window);
  // A window that is not realized yet has no GdkWindow to locate, so the primary monitor stands
  // in; a display may name no primary one, hence the fallback to the first.
  GdkMonitor* monitor =
      native ? gdk_display_get_monitor_at_window(display, native) : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return Err(std::string("no monitor to centre the window on"));
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // The work area need not start at 0,0: for one at 0,30 of 1920 x 1050, an 800 x 600 window goes
  // to 560,255.
  gtk_window_move(gtk_of(w), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

// A GTK window call that has no outcome of its own: done once the live window received it.
Status with_gtk_window(const std::shared_ptr<WindowImpl>& impl, void (*gtk_call)(GtkWindow*)) {
  return with_live_window(impl, [gtk_call](WindowImpl& w) -> Status {
    gtk_call(gtk_of(w));
    return {};
  });
}

}  // namespace

const std::string& Window::label() const { return impl_->label; }

Result<url::Url, std::string> Window::current_url() const {
  // Answered on the calling thread without the loop: committed_url copies the address under its
  // own lock.
  if (impl_->closed.load()) return Err(std::string(kWindowClosed));
  return impl_->committed_url();
}

bool Window::is_open() const { return !impl_->closed.load() && impl_->loop->alive(); }

Status Window::show() const {
  return with_live_window(impl_, [](WindowImpl& w) -> Status {
    gtk_widget_show(w.window);
    return {};
  });
}

// Success means the request was made, not that the window is gone: closing still passes through
// the delete event, so handlers see CloseRequested before Destroyed.
Status Window::close() const { return with_gtk_window(impl_, gtk_window_close); }

Status Window::set_focus() const { return with_gtk_window(impl_, gtk_window_present); }

Status Window::maximize() const { return with_gtk_window(impl_, gtk_window_maximize); }

Status Window::unmaximize() const { return with_gtk_window(impl_, gtk_window_unmaximize); }

Status Window::set_fullscreen(bool on) const {
  return with_gtk_window(impl_, on ? gtk_window_fullscreen : gtk_window_unfullscreen);
}

Status Window::set_decorations(bool on) const {
  return with_live_window(impl_, [on](WindowImpl& w) -> Status {
    gtk_window_set_decorated(gtk_of(w), on ? TRUE : FALSE);
    return {};
  });
}

Status Window::set_size(LogicalSize inner) const {
  // Checked before the loop is involved, so a bad size gets this error even when the window is
  // closed.
  if (auto fits = check_size(inner); !fits) return fits;
  return with_live_window(impl_, [inner](WindowImpl& w) -> Status {
    resize(w, inner);
    return {};
  });
}

Status Window::center() const {
  return with_live_window(impl_, [](WindowImpl& w) -> Status {
    int width = 0, height = 0;
    gtk_window_get_size(gtk_of(w), &width, &height);
    return center_for(w, width, height);
  });
}

Status Window::set_size_centered(LogicalSize inner) const {
  if (auto fits = check_size(inner); !fits) return fits;
  return with_live_window(impl_, [inner](WindowImpl& w) -> Status {
    // Centres with the size resize returns, because gtk_window_get_size would still give the old
    // one here.
    const auto [width, height] = resize(w, inner);
    (void)center_for(w, width, height);
    return {};
  });
}

Status Window::navigate(const url::Url& address) const {
  std::string href = address.href();
  return with_live_window(impl_, [href](WindowImpl& w) -> Status {
    // Only starts the load; a page that fails to load later does not change the outcome.
    webkit_web_view_load_uri(w.view, href.c_str());
    return {};
  });
}

Status Window::open(const WindowTarget& target) const {
  std::string address = detail::target_address(target);
  return with_live_window(impl_, [address](WindowImpl& w) -> Status {
    // Set only for a window built held, and emptied by the first open, so a second open fails
    // here.
    if (!w.held_visible_focused) return Err(std::string("the window is not held"));
    // Copied out before the reset below destroys the stored pair.
    const auto [visible, focused] = *w.held_visible_focused;
    w.held_visible_focused.reset();
    detail::load_and_show(w, address, visible, focused);
    return {};
  });
}

Status Window::clear_all_browsing_data() const {
  if (impl_->closed.load()) return Err(std::string(kWindowClosed));
  auto impl = impl_;
  return impl_->loop->call_later([impl](std::function<void(Status)> done) {
    // Each path calls `done` once, since the outcome reaches the caller through it.
    if (impl->closed.load() || !impl->view) {
      done(Err(std::string(kWindowClosed)));
      return;
    }
    clear_web_data(*impl, std::move(done));
  });
}

Status Window::clear_browsing_data_then_navigate(const url::Url& address) const {
  if (impl_->closed.load()) return Err(std::string(kWindowClosed));
  auto impl = impl_;
  return impl_->loop->call_later([impl, href = address.href()](std::function<void(Status)> done) {
    if (impl->closed.load() || !impl->window || !impl->view) {
      done(Err(std::string(kWindowClosed)));
      return;
    }
    // The load starts inside the completion callback, which is what keeps the new page from seeing
    // old data.
    clear_web_data(*impl, [impl, href, done = std::move(done)](Status) {
      // The clearing's own failure does not matter; the window may have closed while it ran.
      if (impl->closed.load() || !impl->window || !impl->view) return done(Err(std::string(kWindowClosed)));
      webkit_web_view_load_uri(impl->view, href.c_str());
      done({});
    });
  });
}

Status Window::on_window_event(std::function<void(const WindowEvent&)> handler) const {
  return with_live_window(impl_, [handler = std::move(handler)](WindowImpl& w) -> Status {
    // The list is touched on the UI thread only, so it needs no lock. A handler added while an
    // event is being dispatched receives that event too.
    w.handlers.push_back(handler);
    return {};
  });
}

Status Window::with_webview(std::function<void(WebKitWebView*)> fn) const {
  if (impl_->closed.load()) return Err(std::string(kWindowClosed));
  auto impl = impl_;
  auto run = [impl, fn = std::move(fn)] {
    // When the window has closed by now, `fn` is silently skipped; the Status returned below comes
    // from posting and cannot tell.
    if (!impl->closed.load() && impl->view) fn(impl->view);
  };
  return impl_->loop->post(std::move(run));
}

}  // namespace kevra::shell
