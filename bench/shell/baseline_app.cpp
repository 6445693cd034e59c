// The baseline: a minimal WebKitGTK program, one window and one web view showing the same page, with
// a raw script message channel that answers at once.
//   shell_bench_baseline [--sandbox] <page.html> [round-trips]
//   shell_bench_baseline [--sandbox] <page.html> --upload <chunks>
// In upload mode a second handler takes each chunk as base64 text, decodes it with GLib and appends
// the bytes to $XDG_CACHE_HOME/baseline-upload.bin.
// --sandbox turns WebKit's bubblewrap sandbox on, as the shell does (it is off by default).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/shell/bench_protocol.h"

namespace {

int g_round_trips = 0;
int g_upload_chunks = 0;
int g_upload_fd = -1;

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

gboolean on_upload(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  gchar* text = jsc_value_to_string(value);
  gsize size = 0;
  guchar* bytes = g_base64_decode(text, &size);
  g_free(text);
  bool written = ::write(g_upload_fd, bytes, size) == static_cast<ssize_t>(size);
  g_free(bytes);
  JSCValue* answer = jsc_value_new_boolean(jsc_value_get_context(value), written);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (g_upload_chunks > 0) {
    return kevra::bench::on_first_load_upload(
        view, "", "await window.webkit.messageHandlers.upload.postMessage(chunk);", g_upload_chunks);
  }
  kevra::bench::on_first_load(view, "await window.webkit.messageHandlers.bench.postMessage(['x', 'y', '{}']);",
                              g_round_trips);
}

gboolean on_stdin(GIOChannel*, GIOCondition, gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  bool sandbox = argc > 1 && std::string(argv[1]) == "--sandbox";
  int first = sandbox ? 2 : 1;
  if (argc <= first) return 2;
  std::ifstream in(argv[first]);
  std::stringstream page;
  page << in.rdbuf();
  const bool upload = argc > first + 2 && std::string(argv[first + 1]) == "--upload";
  g_upload_chunks = upload ? std::atoi(argv[first + 2]) : 0;
  g_round_trips = !upload && argc > first + 1 ? std::atoi(argv[first + 1]) : 0;
  if (upload) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::string file = std::string(cache ? cache : "/tmp") + "/baseline-upload.bin";
    g_upload_fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (g_upload_fd < 0) return 2;
  }

  gtk_init(&argc, &argv);
  if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::bench", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::upload", G_CALLBACK(on_upload), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "upload", nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.str().c_str(), nullptr);
  gtk_widget_show_all(window);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, nullptr);
  gtk_main();
  return 0;
}
