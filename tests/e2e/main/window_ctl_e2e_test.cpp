// kevra_window_ctl on the real program's main window under a window manager, measured from outside the
// program: the X server's view of the window's size, place, states, frame and focus after each
// operation the page asks for, and the program's exit when the page closes its last window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/display/x_windows.h"
#include "tests/support/e2e/call_answer.h"
#include "tests/support/e2e/display_suite.h"
#include "tests/support/e2e/page_driver.h"

namespace kevra::test::e2e {
namespace {

using Json = nlohmann::json;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;

std::string window_ctl(const Json& args) { return "return await call(\"kevra_window_ctl\", " + args.dump() + ");"; }

class WindowCtlE2e : public DisplaySuite {
 protected:
  static void SetUpTestSuite() {
    start_display(
        {.screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", .window_manager = true});
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DisplaySuite::SetUp());
    windows_ = std::make_unique<XWindows>(display_->display());
    service_ = start_service(driver_.routes());
    ASSERT_TRUE(service_);
    shell_ = start_shell();
    ASSERT_TRUE(shell_);
    ASSERT_TRUE(wait_until(60, [&] { return PageDriver::loaded(*service_, "main").has_value(); }))
        << shell_->stderr_text();
    ASSERT_TRUE(wait_until(10, [&] {
      auto list = windows_->of_process(shell_->pid());
      if (!list || list->size() != 1) return false;
      id_ = list->front().id;
      return true;
    }));
  }

  Json run(const std::string& script) {
    auto result = driver_.step(*service_, "main", script);
    EXPECT_TRUE(result) << result.error() << shell_->stderr_text();
    return result ? *result : Json();
  }
  Json ctl(const Json& args) { return run(window_ctl(args)); }

  XGeometry settles_at(int width, int height) { return windows_->settles_at(id_, width, height); }
  // The geometry once it is `wanted` and has then stayed the same for half a second (a move may land
  // after the resize); the last one read when that does not happen within 10 s.
  XGeometry stays(const std::function<bool(const XGeometry&)>& wanted) {
    XGeometry last;
    int same = 0;
    wait_until(
        10,
        [&] {
          auto g = windows_->geometry(id_);
          if (!g) return false;
          const bool still = g->x == last.x && g->y == last.y && g->width == last.width && g->height == last.height;
          last = *g;
          same = wanted(last) && still ? same + 1 : 0;
          return same >= 5;
        },
        std::chrono::milliseconds(100));
    return last;
  }
  std::vector<std::string> states() {
    auto s = windows_->states(id_);
    EXPECT_TRUE(s) << s.error();
    return s ? *s : std::vector<std::string>{};
  }
  bool state_becomes(const std::string& state, bool present) {
    return wait_until(10, [&] { return has_state(states(), state) == present; });
  }
  // The client area's centre lies within the frame's size of the screen's centre.
  static void expect_centred(const XGeometry& g) {
    EXPECT_LE(std::abs(g.x + g.width / 2 - kScreenWidth / 2), 30) << g.x << "," << g.y << " " << g.width;
    EXPECT_LE(std::abs(g.y + g.height / 2 - kScreenHeight / 2), 30) << g.x << "," << g.y << " " << g.height;
  }

  PageDriver driver_{{"/app/quorvellin"}};
  std::unique_ptr<XWindows> windows_;
  std::unique_ptr<FakeService> service_;
  std::unique_ptr<ShellProcess> shell_;
  unsigned long id_ = 0;
};

const char* const kMaxV = "_NET_WM_STATE_MAXIMIZED_VERT";
const char* const kMaxH = "_NET_WM_STATE_MAXIMIZED_HORZ";
const char* const kFull = "_NET_WM_STATE_FULLSCREEN";
const char* const kHidden = "_NET_WM_STATE_HIDDEN";

// One run of the program: the page walks its window through every operation, then closes it.
TEST_F(WindowCtlE2e, EveryOperationOnTheCallingWindowThenCloseEndsTheProgramWithZero) {
  ASSERT_TRUE(state_becomes(kMaxV, true));  // the main window opens maximized

  // Texts that are no operation, and arguments that fail before any operation is looked at.
  const std::string frame = "invalid args `width` for command `kevra_window_ctl`: ";
  const Json unknown = err("kevra_window_ctl: unknown op");
  EXPECT_EQ(ctl({{"op", "Size"}}), unknown);
  EXPECT_EQ(ctl({{"op", "size "}}), unknown);
  EXPECT_EQ(ctl({{"op", ""}}), unknown);
  EXPECT_EQ(ctl({{"op", "unmaximize"}}), unknown);
  EXPECT_EQ(ctl(Json::object()),
            err("invalid args `op` for command `kevra_window_ctl`: command kevra_window_ctl missing required key op"));
  EXPECT_EQ(ctl({{"op", "close"}, {"width", "800"}}), err(frame + "invalid type: string \"800\", expected f64"));
  EXPECT_EQ(ctl({{"op", "close"}, {"width", 800}, {"height", true}}),
            err("invalid args `height` for command `kevra_window_ctl`: invalid type: boolean `true`, expected f64"));
  EXPECT_TRUE(has_state(states(), kMaxV));  // nothing acted, the window is still there and maximized
  EXPECT_FALSE(shell_->wait_exit(0.5));

  // "size" from the maximized state: restored and centred. The command's lower bounds are 320 x 240,
  // but the main window's own minimum inner size, 480 x 360, holds (a panel window, which has none,
  // goes down to 320 x 240: e2e_main_panel_windows).
  EXPECT_EQ(ctl({{"op", "size"}, {"width", 100}, {"height", 100}}), ok());
  XGeometry g = settles_at(480, 360);
  EXPECT_EQ(g.width, 480);
  EXPECT_EQ(g.height, 360);
  EXPECT_FALSE(has_state(states(), kMaxV));
  expect_centred(g);

  // No size: 1280 x 800, centred.
  EXPECT_EQ(ctl({{"op", "size"}}), ok());
  g = settles_at(1280, 800);
  EXPECT_EQ(g.width, 1280);
  EXPECT_EQ(g.height, 800);
  expect_centred(g);

  // Beyond the upper bounds: 7680 x 4320, larger than the screen.
  EXPECT_EQ(ctl({{"op", "size"}, {"width", 9000}, {"height", 9000}}), ok());
  g = settles_at(7680, 4320);
  EXPECT_EQ(g.width, 7680);
  EXPECT_EQ(g.height, 4320);

  // Explicit nulls count as absent.
  EXPECT_EQ(ctl({{"op", "size"}, {"width", nullptr}, {"height", nullptr}}), ok());
  g = settles_at(1280, 800);
  EXPECT_EQ(g.width, 1280);
  expect_centred(g);

  // Full screen, then "size" leaves it.
  EXPECT_EQ(ctl({{"op", "fullscreen"}}), ok());
  EXPECT_TRUE(state_becomes(kFull, true));
  g = settles_at(kScreenWidth, kScreenHeight);
  EXPECT_EQ(g.width, kScreenWidth);
  EXPECT_EQ(ctl({{"op", "size"}, {"width", 640}, {"height", 480}}), ok());
  EXPECT_TRUE(state_becomes(kFull, false));
  g = settles_at(640, 480);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480);
  expect_centred(g);

  // Maximized and full screen at once: "size" leaves both.
  EXPECT_EQ(ctl({{"op", "maximize"}}), ok());
  EXPECT_TRUE(state_becomes(kMaxV, true));
  EXPECT_TRUE(has_state(states(), kMaxH));
  EXPECT_EQ(ctl({{"op", "fullscreen"}}), ok());
  EXPECT_TRUE(state_becomes(kFull, true));
  EXPECT_EQ(ctl({{"op", "size"}, {"width", 800}, {"height", 600}}), ok());
  EXPECT_TRUE(state_becomes(kFull, false));
  EXPECT_TRUE(state_becomes(kMaxV, false));
  g = settles_at(800, 600);
  EXPECT_EQ(g.width, 800);
  EXPECT_EQ(g.height, 600);
  expect_centred(g);

  // The frame: off, then on again.
  const auto extents = [&] {
    auto e = windows_->frame_extents(id_);
    return e ? *e : std::vector<int>{-1};
  };
  ASSERT_NE(extents(), std::vector<int>({0, 0, 0, 0}));
  EXPECT_EQ(ctl({{"op", "frameless"}}), ok());
  EXPECT_TRUE(wait_until(10, [&] { return extents() == std::vector<int>({0, 0, 0, 0}); })) << Json(extents());
  EXPECT_EQ(ctl({{"op", "framed"}}), ok());
  EXPECT_TRUE(wait_until(10, [&] {
    auto e = extents();
    return e.size() == 4 && e[2] > 0;
  })) << Json(extents());

  // "front" on a hidden (iconified) window: shown and focused.
  ASSERT_TRUE(windows_->hide(id_));
  ASSERT_TRUE(state_becomes(kHidden, true));
  EXPECT_TRUE(wait_until(10, [&] {
    auto a = windows_->active();
    return a && *a != id_;
  }));
  EXPECT_EQ(ctl({{"op", "front"}}), ok());
  EXPECT_TRUE(state_becomes(kHidden, false));
  EXPECT_TRUE(wait_until(10, [&] {
    auto a = windows_->active();
    return a && *a == id_;
  }));

  // "close" on the last window ends the program with 0.
  ASSERT_TRUE(driver_.post_step(*service_, "main", window_ctl({{"op", "close"}})));
  auto code = shell_->wait_exit(20);
  ASSERT_TRUE(code) << shell_->stderr_text();
  EXPECT_EQ(*code, 0) << shell_->stderr_text();
}

// Two "size" calls sent without waiting for the first: they run independently, so either resize may
// be the window's last, but each call centres the window for the size it asked for, never for a size
// the window had before. Several rounds, because the calls race on the UI thread.
TEST_F(WindowCtlE2e, TwoSizeCallsAtOnceLeaveTheWindowCentredForItsSize) {
  ASSERT_TRUE(state_becomes(kMaxV, true));
  const Json first = {{"op", "size"}, {"width", 800}, {"height", 600}};
  const Json second = {{"op", "size"}, {"width", 1000}, {"height", 700}};
  const std::string both = "return await Promise.all([call(\"kevra_window_ctl\", " + first.dump() +
                           "), call(\"kevra_window_ctl\", " + second.dump() + ")]);";
  const auto asked = [](const XGeometry& g) {
    return (g.width == 800 && g.height == 600) || (g.width == 1000 && g.height == 700);
  };
  int first_last = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A third size before each round, far from both, so that centring for it shows.
    ASSERT_EQ(ctl({{"op", "size"}, {"width", 480}, {"height", 360}}), ok());
    ASSERT_EQ(settles_at(480, 360).width, 480);
    EXPECT_EQ(run(both), Json::array({ok(), ok()}));
    const XGeometry g = stays(asked);
    EXPECT_TRUE(asked(g)) << g.width << "x" << g.height;
    expect_centred(g);
    if (g.width == 800) ++first_last;
  }
  std::printf("two size calls at once: the first call's size was the last in %d of 6 rounds\n", first_last);
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
