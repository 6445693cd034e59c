// What the X server shows: a screenshot of the root window, saved as PNG and counted by colour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/result.h"

namespace kevra::test::e2e {

struct Screenshot {
  int width = 0;
  int height = 0;
  std::uint64_t pixels = 0;
  // The share of pixels with exactly this colour (0xRRGGBB).
  double share_of(std::uint32_t rgb) const;
  std::uint64_t count_of(std::uint32_t rgb) const;
  // Pixels that differ from `other` of the same size.
  std::uint64_t differing_pixels(const Screenshot& other) const;
  // The colour at (x, y), 0xRRGGBB.
  std::uint32_t at(int x, int y) const;

  std::filesystem::path png;
  std::string raw;  // RGB bytes, rows top to bottom
};

Result<Screenshot, std::string> take_screenshot(const std::string& display, const std::filesystem::path& png);

}  // namespace kevra::test::e2e
