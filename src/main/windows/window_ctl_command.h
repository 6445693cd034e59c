// kevra_window_ctl: a page controls its own window (size, close, front, frame, maximise, full screen).
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "platform/shell/invoke.h"
#include "platform/shell/window.h"

namespace kevra::main {

inline constexpr const char* kUnknownWindowOp = "kevra_window_ctl: unknown op";

// The async body: decodes "op", "width" and "height" (all of them, before the operation is looked
// at), runs the operation on the calling window and replies null or the deciding step's error.
void kevra_window_ctl(shell::InvokeCall& call);

// One operation on `window`; only the step the operation is named for decides the outcome.
Status run_window_op(const shell::Window& window, std::string_view op, std::optional<double> width,
                     std::optional<double> height);

}  // namespace kevra::main
