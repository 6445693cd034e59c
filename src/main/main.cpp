// The program's entry: from the command line either to a sign-in maintenance answer or to the
// shell's event loop.
#include <string>
#include <utility>
#include <vector>

#include "context/embedded_files.h"
#include "platform/os/fatal.h"
#include "platform/shell/app.h"
#include "shared-signin/src/net/system_ca_store.h"
#include "src/main/context_thread.h"
#include "src/main/dispatcher.h"
#include "src/main/setup_app.h"
#include "src/main/start_address.h"
#include "src/main/webkit_env_defaults.h"
#include "src/main/window_title.h"
#include "src/signin/maintenance_flags.h"
#include "src/signin/signin_switch.h"

namespace {

// Arguments are kept as the bytes the system gave; one that is not UTF-8 matches no flag and is no
// start address.
std::vector<std::string> process_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace

int main(int argc, char** argv) {
  using namespace kevra;

  const std::vector<std::string> arguments = process_arguments(argc, argv);
  // Answers "--kevra-signin-state" / "--kevra-signout" and ends the process when one is given.
  signin::maintenance_answer(arguments);

  main::apply_webkit_env_defaults();
  // Parsed while the rest starts, for the hand-off's first request; after the environment defaults,
  // which must not change the environment under another thread.
  if (signin::shared_signin_enabled()) shared_signin::start_system_ca_parse();
  std::string start_address = main::choose_start_address(arguments);
  std::string title = main::window_title();

  shell::AppBuilder builder;
  builder.invoke_handler(&main::invoke_handler_entry)
      .setup([values = main::SetupValues{std::move(title), std::move(start_address)}](shell::AppHandle& app) {
        return main::setup_app(app, values);
      });

  auto built = main::build_context_on_thread(context::make_embedded_asset_table());
  if (!built) os::fatal(built.error());

  auto app = builder.build(std::move(built).value());
  if (!app) os::fatal("error while running kevra desktop shell: " + app.error());
  app->run();
}
