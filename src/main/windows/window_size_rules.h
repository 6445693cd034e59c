// The size rules of the window commands: a wished size, or 1280 x 800 when none is given, kept within
// the command's bounds. Numbers outside the bounds are clamped, never refused.
#pragma once

#include <optional>

#include "platform/shell/window.h"

namespace kevra::main {

struct SizeBounds {
  double min_width;
  double min_height;
  double max_width;
  double max_height;
};

// kevra_window_ctl "size": the window may be made smaller than a panel window opens.
inline constexpr SizeBounds kWindowCtlBounds{320, 240, 7680, 4320};
// kevra_open_window: a new panel window's inner size.
inline constexpr SizeBounds kPanelWindowBounds{480, 360, 7680, 4320};

inline constexpr double kDefaultWindowWidth = 1280;
inline constexpr double kDefaultWindowHeight = 800;

// Each side on its own: the given number, or the default when absent, then raised to the lower and
// lowered to the upper bound.
shell::LogicalSize clamp_window_size(std::optional<double> width, std::optional<double> height,
                                     const SizeBounds& bounds);

}  // namespace kevra::main
