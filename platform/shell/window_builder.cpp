#include "platform/shell/window_builder.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "platform/os/glib_ptr.h"
#include "platform/shell/app_impl.h"
#include "platform/shell/invoke_channel.h"
#include "platform/shell/local_scheme.h"
#include "platform/shell/page_api.h"
#include "platform/shell/web_data.h"
#include "platform/shell/window_impl.h"

namespace kevra::shell {
namespace {

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  std::size_t expected = static_cast<std::size_t>(icon.width) * icon.height * 4;
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != expected) return;
  // The icon's bytes are constant data of the program, so GTK may refer to them as they are.
  os::GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
  os::GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_icon(window, pixbuf.get());
}

// A live view of another window in `group`, for a new view to share its web process; none for no
// group or when no such window remains (the new view then starts a web process of its own). A view
// whose web process ended still serves: WebKit starts one new process for all views related to it.
WebKitWebView* web_process_peer(AppImpl& app, const std::string& group) {
  if (group.empty()) return nullptr;
  std::lock_guard lock(app.windows_mu);
  for (const auto& [label, window] : app.windows) {
    if (window->web_process_group == group && window->view && !window->closed.load()) return window->view;
  }
  return nullptr;
}

// WebKit starts a view's web process (and its sandbox) only when something needs it, the first load
// at the latest. A message to the page needs it, and nothing in the page sees one (there is no
// web-process extension to receive it): the process starts now, and the view's first load, later,
// still is the first navigation of the process, with no entry before it in the history.
void start_web_process(WebKitWebView* view) {
  webkit_web_view_send_message_to_page(view, webkit_user_message_new("start-web-process", nullptr), nullptr, nullptr,
                                       nullptr);
}

// A view that shares a running web process, given its first address before the loop has taken it in,
// often waits half a second for its first load; one turn of the loop later it starts at once.
void load_after_a_turn(WindowImpl& window, const std::string& address) {
  using Pending = std::pair<std::weak_ptr<WindowImpl>, std::string>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        if (auto opened = pending->first.lock(); opened && opened->view) {
          webkit_web_view_load_uri(opened->view, pending->second.c_str());
        }
        return G_SOURCE_REMOVE;
      },
      new Pending(window.self, address), +[](gpointer data) { delete static_cast<Pending*>(data); });
}

int logical(double pixels) { return pixels < 1 ? 1 : static_cast<int>(pixels + 0.5); }

}  // namespace

std::string label_taken_text(const std::string& label) {
  return "a window with the label `" + label + "` already exists";
}

namespace detail {

Result<Window, std::string> create_window(const std::shared_ptr<AppImpl>& app, WindowConfig config) {
  {
    std::lock_guard lock(app->windows_mu);
    if (app->windows.count(config.label)) return Err(label_taken_text(config.label));
  }
  const std::string address = config.held ? std::string() : target_address(config.target);

  auto impl = std::make_shared<WindowImpl>();
  impl->label = config.label;
  impl->app = app;
  impl->self = impl;
  impl->loop = app->loop;
  impl->web_process_group = config.web_process_group;
  impl->invoke_key = new_invoke_key();
  if (impl->invoke_key.empty()) return Err(std::string("no random source for the window's invoke key"));

  if (!app->web_context) app->web_context.reset(new_web_context(app->context));

  // The page-script API first, then the window's own script: both in the top frame only, at
  // document start, in this order.
  impl->content.reset(webkit_user_content_manager_new());
  if (app->context.settings.page_script_api) {
    for (std::string_view script : app->context.page_script_api_scripts) {
      add_top_frame_script(impl->content.get(), wrap_page_api_script(script, impl->invoke_key));
    }
  }
  if (config.main_frame_init_script) add_top_frame_script(impl->content.get(), *config.main_frame_init_script);
  install_invoke_channel(*impl);

  // A related view keeps the user content manager and settings given here: only the process is shared.
  // It takes its peer's web context; WebKit refuses one given beside it.
  WebKitWebView* peer = web_process_peer(*app, impl->web_process_group);
  impl->shares_web_process = peer != nullptr;
  impl->view =
      WEBKIT_WEB_VIEW(peer != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", peer, "user-content-manager",
                                                     impl->content.get(), nullptr)
                                      : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context.get(),
                                                     "user-content-manager", impl->content.get(), nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  impl->window = window;
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), logical(config.inner_size.width), logical(config.inner_size.height));
  if (config.min_inner_size) {
    gtk_widget_set_size_request(GTK_WIDGET(impl->view), logical(config.min_inner_size->width),
                                logical(config.min_inner_size->height));
  }
  set_icon(GTK_WINDOW(window), app->context.window_icon);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(impl->view));
  if (config.maximized) gtk_window_maximize(GTK_WINDOW(window));
  if (!config.focused) gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);

  connect_window_signals(*impl);
  {
    std::lock_guard lock(app->windows_mu);
    app->windows.emplace(impl->label, impl);
  }

  if (config.held) {
    gtk_widget_show(GTK_WIDGET(impl->view));
    start_web_process(impl->view);
    impl->held_visible_focused = std::make_pair(config.visible, config.focused);
  } else {
    load_and_show(*impl, address, config.visible, config.focused);
  }
  return Window(impl);
}

std::string target_address(const WindowTarget& target) {
  if (target.kind == WindowTarget::Kind::External) return target.external.href();
  return local_asset_address(target.asset_path);
}

void load_and_show(WindowImpl& window, const std::string& address, bool visible, bool focused) {
  if (window.shares_web_process) {
    load_after_a_turn(window, address);
  } else {
    webkit_web_view_load_uri(window.view, address.c_str());
  }
  gtk_widget_show(GTK_WIDGET(window.view));
  if (visible) {
    gtk_widget_show(window.window);
    if (focused) gtk_window_present(GTK_WINDOW(window.window));
  }
}

}  // namespace detail
}  // namespace kevra::shell
