// The reference: a minimal WebKitGTK program with WebKit's sandbox on, as the shell has it. It shows
// the built-in page in a first window, then in four further windows one after the other: the first
// further view starts a web process of its own, and each later one is created related to it, with a
// user content manager of its own, so that it shares that process. It prints the lines of
// window_sequence.h and ends.
#include <gtk/gtk.h>

#include <string>

#include "bench/windows/window_sequence.h"
#include "context/embedded_files.h"

namespace {

using kevra::bench::windows::Sequence;

std::string g_page;
WebKitWebView* g_first_further = nullptr;

WebKitWebView* open_view(WebKitWebView* related, Sequence& sequence) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // A related view takes its peer's web context; WebKit refuses one given beside it.
  auto* view = WEBKIT_WEB_VIEW(
      related != nullptr
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content, nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_context_get_default(), "user-content-manager",
                         content, nullptr));
  g_object_unref(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  kevra::bench::windows::on_first_load(view, [&sequence] { sequence.loaded(); });
  webkit_web_view_load_html(view, g_page.c_str(), "https://localhost/");
  gtk_widget_show_all(window);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  g_page = kevra::context::make_embedded_asset_table().get("/index.html").value_or("");
  if (g_page.empty()) return 2;
  gtk_init(&argc, &argv);
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  auto* sequence = new Sequence(
      [](int n, Sequence& run) {
        WebKitWebView* view = open_view(n == 1 ? nullptr : g_first_further, run);
        if (n == 1) g_first_further = view;
      },
      [] { gtk_main_quit(); });
  sequence->started();
  open_view(nullptr, *sequence);
  gtk_main();
  return 0;
}
