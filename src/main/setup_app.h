// The set-up step: runs once when the event loop is ready; the main window opens once the sign-in
// hand-off has chosen its first address, which may be after the step has returned.
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/shell/app.h"

namespace kevra::main {

// What main moves into the set-up step.
struct SetupValues {
  std::string title;
  std::string start_address;
};

// Builds the main window held, so that its web processes start beside the hand-off, which runs on a
// thread of its own; the window opens on the hand-off's address once both are there. Fails when the
// window cannot be built.
Status setup_app(shell::AppHandle& app, const SetupValues& values);

}  // namespace kevra::main
