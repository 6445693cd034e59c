// The rules of the two window commands that need no window: sizes, panel labels, panel addresses, and
// the settings and script a panel window gets.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>

#include "kevra/build_config.h"
#include "src/main/main_window.h"
#include "src/main/pages/desktop_bridge_script.h"
#include "src/main/windows/panel_label.h"
#include "src/main/windows/panel_window.h"
#include "src/main/windows/window_size_rules.h"

namespace kevra::main {
namespace {

// Addresses below are built from the configured host, so the cases follow the build's setting.
const std::string kHost = build_config::kAppHost;
// std::toupper is undefined for negative values other than EOF, so each char passes through
// unsigned char first.
std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Each side is handled alone: an absent value takes its default, 1280 or 800, and the result is
// then held within the bounds. 400 x 300 stays as it is for the first bounds but rises to 480 x
// 360 for a panel. Infinite values end at the nearest bound.
TEST(WindowSizeRules, DefaultsThenClampsEachSide) {
  struct Case {
    std::optional<double> width, height;
    double ctl_width, ctl_height, panel_width, panel_height;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 1280, 800, 1280, 800},
      {100, 100, 320, 240, 480, 360},
      {9000, 9000, 7680, 4320, 7680, 4320},
      {10000, std::nullopt, 7680, 800, 7680, 800},
      {400, 300, 400, 300, 480, 360},
      {640.5, 480.25, 640.5, 480.25, 640.5, 480.25},
      {-5, 0, 320, 240, 480, 360},
      {kInf, -kInf, 7680, 240, 7680, 360},
      {7680, 4320, 7680, 4320, 7680, 4320},
  };
  for (const auto& c : cases) {
    // An absent side shows as -1 in the failure text, so it looks the same there as a given -1.
    SCOPED_TRACE(testing::Message() << c.width.value_or(-1) << " x " << c.height.value_or(-1));
    auto ctl = clamp_window_size(c.width, c.height, kWindowCtlBounds);
    EXPECT_EQ(ctl.width, c.ctl_width);
    EXPECT_EQ(ctl.height, c.ctl_height);
    auto panel = clamp_window_size(c.width, c.height, kPanelWindowBounds);
    EXPECT_EQ(panel.width, c.panel_width);
    EXPECT_EQ(panel.height, c.panel_height);
  }
}

// Characters are filtered before the length is cut. In the last case the 47 dots go first, then
// "x" and 47 of the 50 "y" make 48; cutting first would leave only "x". A wish with nothing usable
// in it falls back to "kevra-game", the same as an absent one.
TEST(PanelLabel, KeepsLettersDigitsUnderscoreAndHyphenUpTo48) {
  const std::string letters60(60, 'a');
  struct Case {
    std::optional<std::string> wished;
    std::string label;
  };
  const Case cases[] = {
      {std::nullopt, "kevra-game"},
      {"", "kevra-game"},
      {"کورا بازی", "kevra-game"},
      {" . .", "kevra-game"},
      {"kevra-battle-7", "kevra-battle-7"},
      {"private-Room_2", "private-Room_2"},
      {"main", "main"},
      {letters60, std::string(48, 'a')},
      {"kevra battle.7", "kevrabattle7"},
      {"a/b\\c\"d'e<f>g", "abcdefg"},
      {"بازیgame٣", "game"},  // Arabic-Indic digits are no ASCII digits
      {"\xff\xfeok\x80", "ok"},
      {"x" + std::string(47, '.') + std::string(50, 'y'), "x" + std::string(47, 'y')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panel_label(c.wished), c.label) << c.wished.value_or("(absent)");
  }
}

TEST(PanelAddress, HttpsOnTheApplicationHostOnly) {
  struct Case {
    std::string url;
    std::string outcome;  // the serialized address, or the refusal
  };
  const std::string refused = "kevra_open_window: foreign host refused";
  const Case cases[] = {
      {"https://" + kHost + "/app/panel?x=1#f", "https://" + kHost + "/app/panel?x=1#f"},
      {"https://" + kHost + ":8443/app/panel", "https://" + kHost + ":8443/app/panel"},
      {"https://user:secret@" + kHost + "/app/panel", "https://user:secret@" + kHost + "/app/panel"},
      {"HTTPS://" + upper(kHost) + "/p", "https://" + kHost + "/p"},
      {"https://" + kHost + ":443/p", "https://" + kHost + "/p"},
      {"http://" + kHost + "/app/panel", refused},
      {"https://other.example/app/panel", refused},
      {"https://" + std::string(build_config::kSiblingHost) + "/app/panel", refused},
      {"https://www." + kHost + "/p", refused},
      {"file:///etc/passwd", refused},
      {"mailto:someone@" + kHost, refused},
      {"not an address", "kevra_open_window: bad address"},
      {"/app/panel", "kevra_open_window: bad address"},
      {"", "kevra_open_window: bad address"},
  };
  for (const auto& c : cases) {
    auto got = panel_address(c.url);
    EXPECT_EQ(got ? got->href() : got.error(), c.outcome) << c.url;
  }
}

TEST(PanelWindow, ScriptCarriesTheBuiltInAddressAndTheBridgeOnly) {
  auto built_in = url::parse(build_config::DEFAULT_START_ADDRESS);
  ASSERT_TRUE(built_in);
  // The address in the script is the parsed and serialized form, not the raw build setting, so the
  // two may differ in spelling. The line break ends the assignment before the bridge script
  // begins.
  const std::string expected =
      "window.__KV_PANEL_URL=\"" + built_in->href() + "\";\n" + std::string(DESKTOP_BRIDGE_SCRIPT());
  EXPECT_EQ(panel_window_init_script(), expected);
  // The comparison above would still hold if the bridge script itself named this variable; this
  // check rules that out.
  EXPECT_EQ(panel_window_init_script().find("__KV_BOOT_LANG"), std::string::npos);
  // The main window's script starts with the same line for the built-in address.
  EXPECT_EQ(main_window_init_script(build_config::DEFAULT_START_ADDRESS, "")
                .rfind("window.__KV_PANEL_URL=\"" + built_in->href() + "\";\n", 0),
            0u);
}

// Label, address and size are passed through as given. The size equals the panel minimum here, and
// no minimum size is set on the window itself.
TEST(PanelWindow, SettingsAreFocusedVisibleAndOtherwiseTheShellsDefaults) {
  auto address = url::parse("https://" + kHost + "/app/panel");
  ASSERT_TRUE(address);
  auto config = panel_window_config("kevra-battle-7", *address, "", {480, 360});
  EXPECT_EQ(config.label, "kevra-battle-7");
  EXPECT_EQ(config.target.kind, shell::WindowTarget::Kind::External);
  EXPECT_EQ(config.target.external.href(), "https://" + kHost + "/app/panel");
  // The empty title stays empty: the default title is not filled in at this step.
  EXPECT_EQ(config.title, "");
  EXPECT_EQ(config.inner_size.width, 480);
  EXPECT_EQ(config.inner_size.height, 360);
  EXPECT_TRUE(config.focused);
  EXPECT_TRUE(config.visible);
  EXPECT_FALSE(config.maximized);
  EXPECT_FALSE(config.min_inner_size);
  // The script is attached to the main frame and is the same text that the test above spells out.
  EXPECT_EQ(config.main_frame_init_script, panel_window_init_script());
  EXPECT_EQ(kDefaultPanelTitle, "\u06A9\u0648\u0631\u0627");
}

}  // namespace
}  // namespace kevra::main
