#include "src/main/update/exit_after_install.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace kevra::main {

void exit_after_install(shell::AppHandle app, std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  if (app.request_exit(0)) return;
  // No loop to end: the shell's own clean-up (its streams), then the end without running exit
  // handlers on this thread while the main thread may be ending the process too.
  std::fflush(nullptr);
  std::_Exit(0);
}

void schedule_exit_after_install(const shell::AppHandle& app) {
  try {
    std::thread([app] { exit_after_install(app); }).detach();
  } catch (const std::system_error&) {
    (void)app.request_exit(0);
  }
}

}  // namespace kevra::main
