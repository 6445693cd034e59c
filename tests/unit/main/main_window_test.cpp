/*
 * Checks the script and the settings that the main window starts with. The init script is two
 * assignment lines, panel address and boot language, followed by the bridge script, so the tests
 * fix the quoting of the values, that order and the bridge text's own domain slot.
 */
#include "src/main/main_window.h"

#include <gtest/gtest.h>

#include "kevra/build_config.h"
#include "src/main/pages/desktop_bridge_script.h"
#include "src/main/pages/script_string_literal.h"

namespace kevra::main {
namespace {

TEST(MainWindow, InitScriptLinesComeFirstAndQuoteTheirValues) {
  const std::string script = main_window_init_script("https://h/app?a=1&b=\"x\\", "");
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  // The address ends in a backslash, which must be doubled or it would escape the closing quote.
  EXPECT_EQ(script.rfind("window.__KV_PANEL_URL=\"https://h/app?a=1&b=\\\"x\\\\\";\n"
                         "window.__KV_BOOT_LANG=\"\";\n",
                         0),
            0u);
  EXPECT_NE(main_window_init_script("https://h/", "fa").find("window.__KV_BOOT_LANG=\"fa\";\n"), std::string::npos);
}

TEST(MainWindow, InitScriptEndsWithTheBridgeScriptUnchanged) {
  const std::string lines = "window.__KV_PANEL_URL=\"https://h/\";\nwindow.__KV_BOOT_LANG=\"en\";\n";
  EXPECT_EQ(main_window_init_script("https://h/", "en"), lines + std::string(DESKTOP_BRIDGE_SCRIPT()));
}

TEST(MainWindow, BridgeScriptCarriesTheBuildsServiceDomainQuoted) {
  const std::string_view script = DESKTOP_BRIDGE_SCRIPT();
  const std::string slot = "var SERVICE_DOMAIN = " + script_string_literal(build_config::kServiceDomain) + ";";
  EXPECT_NE(script.find(slot), std::string_view::npos);
  EXPECT_EQ(script.find("__KEVRA_SERVICE_DOMAIN__"), std::string_view::npos);
  // Equal data pointers show that both calls return a view of the same stored text.
  EXPECT_EQ(script.data(), DESKTOP_BRIDGE_SCRIPT().data()) << "built once";
}

TEST(MainWindow, Settings) {
  auto config = main_window_config(shell::WindowTarget::local_asset("index.html"), "Title", "script");
  EXPECT_EQ(config.label, "main");
  EXPECT_EQ(config.title, "Title");
  EXPECT_EQ(config.target.asset_path, "index.html");
  EXPECT_EQ(config.inner_size.width, 1280);
  EXPECT_EQ(config.inner_size.height, 800);
  // The minimum size is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(config.min_inner_size);
  EXPECT_EQ(config.min_inner_size->width, 480);
  EXPECT_EQ(config.min_inner_size->height, 360);
  EXPECT_TRUE(config.maximized);
  EXPECT_TRUE(config.visible);
  EXPECT_EQ(config.main_frame_init_script, "script");
}

}  // namespace
}  // namespace kevra::main
