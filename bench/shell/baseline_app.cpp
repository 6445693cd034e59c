// The baseline: a minimal WebKitGTK program, one window and one web view showing the same page, with
// a raw script message receiver that does the page-script API's own work and nothing more: the page
// writes each call as the API does (one JSON text, a promise, the answer parsed), and the receiver
// takes the text out of the web view once and gives one answer.
//   shell_bench_baseline [--sandbox] <page.html> [round-trips]
//   shell_bench_baseline [--sandbox] <page.html> --upload <chunks>
// Invoke mode answers every call with the refusal the shell gives the built-in page. Upload mode
// takes each chunk as the shell does: the "data" text of the same message, the shell's base64 decoder
// and its per-chunk file handling (the download file opened, appended to and closed per chunk).
// --sandbox turns WebKit's bubblewrap sandbox on, as the shell has it (it is off by default).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/shell/bench_protocol.h"
#include "src/main/update/decode_base64.h"
#include "src/main/update/update_folder.h"

namespace {

int g_round_trips = 0;
int g_upload_chunks = 0;
std::string g_upload_path;
std::uint64_t g_received = 0;

// The page-script API's side of a call, as benchInvoke(channel, name, args).
constexpr const char* kPageInvoke = R"JS(
(() => {
  const head = '["' + "0".repeat(64) + '",';
  const stringify = JSON.stringify, parse = JSON.parse, handlers = window.webkit.messageHandlers;
  window.benchInvoke = (channel, name, args) =>
    new Promise((resolve, reject) => {
      const message = head + stringify(String(name)) + "," + stringify(args) + "]";
      handlers[channel].postMessage(message).then(
        (answer) => {
          if (typeof answer !== "string" || answer.length === 0) reject("invalid reply");
          else if (answer[0] === "o") resolve(parse(answer.slice(1)));
          else reject(answer.slice(1));
        },
        (error) => reject(String(error)));
    });
})();
)JS";

struct BytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using Bytes = std::unique_ptr<GBytes, BytesDeleter>;

std::string_view view_of(const Bytes& bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data ? std::string_view(data, size) : std::string_view();
}

void answer(WebKitScriptMessageReply* reply, JSCValue* message, const std::string& text) {
  Bytes bytes(g_bytes_new(text.data(), text.size()));
  JSCValue* value = jsc_value_new_string_from_bytes(jsc_value_get_context(message), bytes.get());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  Bytes text(jsc_value_to_string_as_bytes(message));
  answer(reply, message, "eready: not the application's own page");
  return TRUE;
}

gboolean on_upload(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  Bytes text(jsc_value_to_string_as_bytes(message));
  const std::string_view posted = view_of(text);
  constexpr std::string_view kData = "\"data\":\"";
  const std::size_t start = posted.find(kData);
  const std::size_t end = posted.rfind('"');
  if (start == std::string_view::npos || end <= start + kData.size()) {
    answer(reply, message, "ebad message");
    return TRUE;
  }
  const std::string_view data = posted.substr(start + kData.size(), end - start - kData.size());
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kevra::main::decoded_size_bound(data.size()));
  auto size = kevra::main::decode_base64_into(data, bytes.get());
  if (!size) {
    answer(reply, message, "ebad base64");
    return TRUE;
  }
  auto appended = kevra::main::append_to_download(g_upload_path, bytes.get(), *size);
  if (!appended) {
    answer(reply, message, "e" + appended.error());
    return TRUE;
  }
  g_received += *size;
  answer(reply, message, "o" + std::to_string(g_received));
  return TRUE;
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (g_upload_chunks > 0) {
    return kevra::bench::on_first_load_upload(
        view, "", "await benchInvoke('upload', 'kevra_update_chunk', {data: chunk});", g_upload_chunks);
  }
  kevra::bench::on_first_load(view, "try { await benchInvoke('bench', 'kevra_app_ready', {}); } catch (e) {}",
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
    auto file = kevra::main::create_download_file("baseline-upload.bin");
    if (!file) return 2;
    g_upload_path = std::move(file).value();
  }

  gtk_init(&argc, &argv);
  if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::bench", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::upload", G_CALLBACK(on_upload), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "upload", nullptr);
  WebKitUserScript* script = webkit_user_script_new(kPageInvoke, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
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
