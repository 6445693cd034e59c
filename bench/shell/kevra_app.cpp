// The measured program: the shell application built the way the program builds it (the built-in
// context on its thread, the command dispatcher as the handler), opening the built-in page in the
// window "main".
//   shell_bench_kevra [round-trips]
//   shell_bench_kevra --upload <chunks>   the installer upload through the update commands
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/shell/bench_protocol.h"
#include "context/embedded_files.h"
#include "platform/shell/app.h"
#include "src/main/context_thread.h"
#include "src/main/dispatcher.h"
#include "src/main/update/update_slot.h"

namespace {

int g_round_trips = 0;
int g_upload_chunks = 0;

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (g_upload_chunks > 0) {
    const std::string total = std::to_string(static_cast<long long>(g_upload_chunks) * kevra::bench::kUploadChunkBytes);
    return kevra::bench::on_first_load_upload(
        view,
        "await window.__KEVRA_SHELL__.invoke('kevra_update_begin', {filename: 'bench.deb', total: " + total + "});",
        "await window.__KEVRA_SHELL__.invoke('kevra_update_chunk', {data: chunk});", g_upload_chunks);
  }
  // Every call goes the whole way: the invoke check, the dispatcher, the trusted-caller test (which
  // refuses the built-in page) and the reply.
  kevra::bench::on_first_load(view, "try { await window.__KEVRA_SHELL__.invoke('kevra_app_ready', {}); } catch (e) {}",
                              g_round_trips);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kevra;
  const bool upload = argc > 2 && std::string(argv[1]) == "--upload";
  g_upload_chunks = upload ? std::atoi(argv[2]) : 0;
  g_round_trips = !upload && argc > 1 ? std::atoi(argv[1]) : 0;
  auto context = main::build_context_on_thread(context::make_embedded_asset_table());
  if (!context) return 3;
  auto app = shell::AppBuilder()
                 .invoke_handler(&main::invoke_handler_entry)
                 .setup([](shell::AppHandle& handle) -> Status {
                   handle.manage(std::make_shared<main::UpdateSlot>());
                   shell::WindowConfig config;
                   config.label = "main";
                   config.target = shell::WindowTarget::local_asset("index.html");
                   config.inner_size = {1280, 800};
                   auto window = handle.build_window(config);
                   if (!window) return Err(window.error());
                   (void)window->with_webview([](WebKitWebView* view) {
                     g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
                   });
                   GIOChannel* input = g_io_channel_unix_new(0);
                   g_io_add_watch(
                       input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                       [](GIOChannel*, GIOCondition, gpointer h) -> gboolean {
                         (void)static_cast<shell::AppHandle*>(h)->request_exit(0);
                         return G_SOURCE_REMOVE;
                       },
                       new shell::AppHandle(handle));
                   return {};
                 })
                 .build(std::move(context).value());
  if (!app) return 4;
  app->run();
}
