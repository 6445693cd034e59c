/*
 * Copies the root window of an X display into tightly packed RGB bytes, which the counting and
 * comparing methods then walk directly. take_screenshot() fills the sizes and the bytes together,
 * and the methods rely on them matching: pixel (x, y) starts at byte (y * width + x) * 3.
 */
#include "tests/support/e2e/screenshot.h"

#include <gdk/gdk.h>

#include <map>

#include "platform/os/glib_ptr.h"

namespace kevra::test::e2e {

std::uint64_t Screenshot::count_of(std::uint32_t rgb) const {
  // The wanted colour is cast to char just like the stored bytes, so values above 0x7F compare
  // equal even where char is signed. 0xFF8000 splits into FF, 80 and 00.
  const char r = static_cast<char>((rgb >> 16) & 0xFF), g = static_cast<char>((rgb >> 8) & 0xFF),
             b = static_cast<char>(rgb & 0xFF);
  std::uint64_t n = 0;
  for (size_t i = 0; i + 2 < raw.size(); i += 3) {
    if (raw[i] == r && raw[i + 1] == g && raw[i + 2] == b) ++n;
  }
  return n;
}

std::uint64_t Screenshot::differing_pixels(const Screenshot& other) const {
  std::uint64_t n = 0;
  // Stops at the end of the shorter image; with different widths the same index would mean
  // different places.
  for (size_t i = 0; i + 2 < raw.size() && i + 2 < other.raw.size(); i += 3) {
    if (raw.compare(i, 3, other.raw, i, 3) != 0) ++n;
  }
  return n;
}

std::uint32_t Screenshot::at(int x, int y) const {
  // There is no range check, so x and y must lie inside the image. At width 100, (2, 1) starts at
  // byte 306. The unsigned view prevents sign extension in the shifts.
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + (static_cast<size_t>(y) * width + x) * 3;
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

double Screenshot::share_of(std::uint32_t rgb) const {
  return pixels == 0 ? 0.0 : static_cast<double>(count_of(rgb)) / static_cast<double>(pixels);
}

Result<Screenshot, std::string> take_screenshot(const std::string& display, const std::filesystem::path& png) {
  // One connection per display for the whole test program: GDK keeps bits of every display it ever
  // opened, so reopening for each screenshot would only pile them up.
  static std::map<std::string, GdkDisplay*> connections;
  // A reference into the map, so a successful open is remembered; after a failure the slot stays
  // null and the next call tries again.
  GdkDisplay*& connection = connections[display];
  if (connection == nullptr) {
    gdk_set_allowed_backends("x11");
    connection = gdk_display_open(display.c_str());
  }
  if (connection == nullptr) return Err("cannot open display " + display);
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(connection));
  const int width = gdk_window_get_width(root);
  const int height = gdk_window_get_height(root);
  os::GObjectPtr<GdkPixbuf> shot(gdk_pixbuf_get_from_window(root, 0, 0, width, height));
  if (!shot) {
    return Err("cannot read the root window of " + display);
  }
  Screenshot out;
  out.png = png;
  out.width = width;
  out.height = height;
  out.pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const int channels = gdk_pixbuf_get_n_channels(shot.get());
  const int stride = gdk_pixbuf_get_rowstride(shot.get());
  const guchar* data = gdk_pixbuf_read_pixels(shot.get());
  out.raw.reserve(static_cast<size_t>(out.pixels) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows can be padded and pixels can have a fourth channel, so the source is addressed by
      // stride and channels, and only three bytes are copied.
      const guchar* p = data + y * stride + x * channels;
      out.raw.append(reinterpret_cast<const char*>(p), 3);
    }
  }
  gdk_pixbuf_save(shot.get(), png.c_str(), "png", nullptr, nullptr);
  return out;
}

}  // namespace kevra::test::e2e
