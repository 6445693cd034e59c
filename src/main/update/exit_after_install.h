// The end of the shell after an installer was started: 0.9 s later, so that the reply reaches the
// page first, the event loop is asked to end with exit code 0.
#pragma once

#include <chrono>

#include "platform/shell/app.h"

namespace kevra::main {

inline constexpr std::chrono::milliseconds kExitDelayAfterInstall{900};

// The exit thread's body: sleeps, then asks the loop to exit with 0; when the loop is gone already,
// flushes the standard streams and ends the process at once with 0.
void exit_after_install(shell::AppHandle app, std::chrono::milliseconds delay = kExitDelayAfterInstall);

// Runs exit_after_install on a detached thread. When no thread can be started the installer runs
// already, so the exit is asked for at once instead.
void schedule_exit_after_install(const shell::AppHandle& app);

}  // namespace kevra::main
