// The application's default window icon, kept as raw pixels so nothing has to be decoded for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kevra::context {

inline constexpr std::uint32_t kWindowIconWidth = 16;
inline constexpr std::uint32_t kWindowIconHeight = 16;
inline constexpr std::size_t kWindowIconBytes = kWindowIconWidth * kWindowIconHeight * 4;

// 16 x 16 8-bit RGBA, rows top to bottom; drawn by scripts/draw-icons.py.
extern const std::array<std::uint8_t, kWindowIconBytes> DEFAULT_WINDOW_ICON;

}  // namespace kevra::context
