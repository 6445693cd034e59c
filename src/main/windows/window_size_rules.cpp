#include "src/main/windows/window_size_rules.h"

#include <algorithm>

namespace kevra::main {

shell::LogicalSize clamp_window_size(std::optional<double> width, std::optional<double> height,
                                     const SizeBounds& bounds) {
  // JSON numbers are never NaN, so clamp is well defined; infinities land on the bounds.
  return {std::clamp(width.value_or(kDefaultWindowWidth), bounds.min_width, bounds.max_width),
          std::clamp(height.value_or(kDefaultWindowHeight), bounds.min_height, bounds.max_height)};
}

}  // namespace kevra::main
