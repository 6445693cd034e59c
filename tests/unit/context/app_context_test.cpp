#include "context/app_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "context/embedded_files.h"

namespace kevra::context {
namespace {

shell::AppContext built() {
  auto context = build_app_context(make_embedded_asset_table());
  EXPECT_TRUE(context.ok()) << context.error();
  return std::move(context).value();
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

TEST(AppContext, CarriesTheProductSettingsAndPackage) {
  const shell::AppContext context = built();
  const shell::AppSettings& s = context.settings;
  EXPECT_EQ(s.product_name, "Kevra-quorvellin");
  EXPECT_EQ(s.version, "1.0.0");
  EXPECT_EQ(s.identifier, "io.kevra.desktop.quorvellin");
  EXPECT_EQ(s.frontend_dist, "../dist-stub");
  EXPECT_FALSE(s.dev_url);
  EXPECT_TRUE(s.page_script_api);
  EXPECT_FALSE(s.csp);
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_FALSE(s.publisher);  // so the installer's vendor is the identifier's second segment
  EXPECT_TRUE(s.packaging_active);

  const std::string id = s.identifier;
  const std::size_t first = id.find('.');
  EXPECT_EQ(id.substr(first + 1, id.find('.', first + 1) - first - 1), "kevra");

  EXPECT_EQ(context.package.name, s.product_name);
  EXPECT_EQ(context.package.version, (text::SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(context.package.authors, "Kevra");
  EXPECT_EQ(context.package.description, "Kevra desktop standalone \u2014 quorvellin");
  EXPECT_EQ(context.package.internal_name, "kevra_quorvellin");

  EXPECT_EQ(context.page_script_api_scripts.size(), 1u);
  EXPECT_TRUE(context.authority.app_commands_checked);
}

TEST(AppContext, BundleIconsAreTheFiveDesktopIconsAtTheirSizes) {
  const shell::AppContext context = built();
  const std::string dir = std::string(KEVRA_SOURCE_DIR) + "/desktop-icons/";
  struct Icon {
    const char* name;
    std::uint32_t size;  // 0: the icon file
  };
  const Icon icons[] = {
      {"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.png", 512}, {"icon.ico", 0}};
  ASSERT_EQ(context.settings.bundle_icons.size(), std::size(icons));
  for (std::size_t i = 0; i < std::size(icons); ++i) {
    const std::string& path = context.settings.bundle_icons[i];
    EXPECT_EQ(path, dir + icons[i].name);
    const std::string bytes = file_bytes(path);
    ASSERT_GT(bytes.size(), 32u) << path;
    if (icons[i].size != 0) {
      EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << path;
      EXPECT_EQ(big_endian(bytes, 16), icons[i].size) << path;
      EXPECT_EQ(big_endian(bytes, 20), icons[i].size) << path;
      EXPECT_EQ(bytes[25], 6) << path;  // RGBA
    } else {
      EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\1\0", 4));
      EXPECT_EQ(static_cast<std::uint8_t>(bytes[4]), 7);  // 16 to 256 pixels
    }
  }
}

TEST(AppContext, WindowIconIsARoundedSixteenSquare) {
  const shell::AppContext context = built();
  const shell::WindowIcon& icon = context.window_icon;
  ASSERT_EQ(icon.width, 16u);
  ASSERT_EQ(icon.height, 16u);
  ASSERT_EQ(icon.rgba.size(), 1024u);
  auto alpha = [&](std::size_t x, std::size_t y) { return icon.rgba[(y * 16 + x) * 4 + 3]; };
  for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) {
    EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{8, 0}, {0, 8}, {15, 8}, {8, 15}}) {
    EXPECT_GT(alpha(x, y), 0) << x << "," << y;
    EXPECT_LT(alpha(x, y), 255) << x << "," << y;
  }
  EXPECT_EQ(alpha(8, 8), 255);
  // The gradient runs from a lighter top left to a darker bottom right.
  auto luma = [&](std::size_t x, std::size_t y) {
    const std::uint8_t* p = &icon.rgba[(y * 16 + x) * 4];
    return p[0] + p[1] + p[2];
  };
  EXPECT_GT(luma(2, 2), luma(13, 3) - 1);
  EXPECT_GT(luma(2, 2), luma(3, 13) - 1);
  EXPECT_GT(luma(2, 8), luma(9, 14));
}

}  // namespace
}  // namespace kevra::context
