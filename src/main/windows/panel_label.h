// The label of a panel window: a page's wished label filtered to the characters a label may carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kevra::main {

// The label when the page names none, or when nothing of its wish survives.
inline constexpr std::string_view kDefaultPanelLabel = "kevra-game";
inline constexpr std::size_t kPanelLabelMaxLength = 48;

// Keeps ASCII letters, ASCII digits, "_" and "-" of `wished` in order, up to 48 of them; every other
// character is dropped, never escaped. No counter or suffix is added, so every call without a label
// asks for the same window.
std::string panel_label(const std::optional<std::string>& wished);

}  // namespace kevra::main
