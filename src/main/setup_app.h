// The set-up step: runs once when the event loop is ready and opens the main window.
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

Status setup_app(shell::AppHandle& app, const SetupValues& values);

}  // namespace kevra::main
