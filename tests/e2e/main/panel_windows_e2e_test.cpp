// kevra_open_window in the real program under a window manager: which addresses and labels open a
// panel window, which bring an open one forward, the new window's size and title as the X server sees
// them, what its page gets (the built-in panel address, the bridge, no command for "kevra-game"), two
// calls at once with one new label, and the one web process that the panel windows share.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/shell/invoke_channel.h"
#include "tests/support/display/x_windows.h"
#include "tests/support/e2e/call_answer.h"
#include "tests/support/e2e/display_suite.h"
#include "tests/support/e2e/page_driver.h"
#include "tests/support/e2e/program_under_test.h"
#include "tests/support/process/process_tree.h"
#include "tests/support/speech/speech_recorder.h"

namespace kevra::test::e2e {
namespace {

using Json = nlohmann::json;

const std::string kDefaultTitle = "\u06A9\u0648\u0631\u0627";

std::string panel(const std::string& name) { return "https://" + kApp + "/app/panel?w=" + name; }
std::string open_window(const Json& args) { return "return await call(\"kevra_open_window\", " + args.dump() + ");"; }

// One program for the whole suite, on one display.
class PanelWindowsE2e : public DisplaySuite {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(write_hosts(true));
    // Room for a window of the largest inner size with its frame: the manager fits a new window into
    // the screen.
    ASSERT_NO_FATAL_FAILURE(start_display({.screen = "7800x4500x24", .window_manager = true}));
    windows_ = new XWindows(display_->display());
    driver_ = new PageDriver({"/app/quorvellin", "/app/panel", "/app/other"});
    // The recording speech tool first on the programs' PATH: native speech is there for every window
    // whose commands are granted, so only the grants decide what the bridge's probe answers.
    std::filesystem::create_directories(work_dir() / "speech");
    speech_ = new SpeechRecorder(work_dir() / "speech");
    setenv("PATH", (speech_->bin_dir().string() + ":" + std::getenv("PATH")).c_str(), 1);
    service_ = start_service(driver_->routes()).release();
    ASSERT_TRUE(service_);
    shell_ = start_shell().release();
    ASSERT_TRUE(shell_);
    ASSERT_TRUE(wait_until(60, [] { return PageDriver::loaded(*service_, "main").has_value(); }))
        << shell_->stderr_text();
    auto list = windows_->of_process(shell_->pid());
    ASSERT_TRUE(list && list->size() == 1);
    main_id_ = list->front().id;
  }
  static void TearDownTestSuite() {
    delete shell_;
    delete service_;
    delete driver_;
    delete windows_;
    delete speech_;
    DisplaySuite::TearDownTestSuite();
  }
  // The hosts file stays as the suite wrote it before its program started.
  void SetUp() override { ASSERT_TRUE(shell_ != nullptr && main_id_ != 0); }

  static Json run(const std::string& page, const std::string& script) {
    auto result = driver_->step(*service_, page, script);
    EXPECT_TRUE(result) << result.error() << shell_->stderr_text();
    return result ? *result : Json();
  }
  static Json open_from(const std::string& page, const Json& args) { return run(page, open_window(args)); }

  static std::vector<XWindow> windows() {
    auto list = windows_->of_process(shell_->pid());
    EXPECT_TRUE(list) << list.error();
    return list ? *list : std::vector<XWindow>{};
  }
  // The one window titled `title`, once there is exactly one; 0 otherwise.
  static unsigned long titled(const std::string& title, double seconds = 10) {
    unsigned long id = 0;
    wait_until(seconds, [&] {
      auto list = windows();
      auto n = std::count_if(list.begin(), list.end(), [&](const XWindow& w) { return w.title == title; });
      if (n != 1) return false;
      id = std::find_if(list.begin(), list.end(), [&](const XWindow& w) { return w.title == title; })->id;
      return true;
    });
    return id;
  }
  static bool becomes_active(unsigned long id) {
    return wait_until(10, [&] {
      auto a = windows_->active();
      return a && *a == id;
    });
  }
  static bool page_requested(const std::string& name) {
    for (const auto& r : service_->requests()) {
      if (r.method == "GET" && r.path == "/app/panel?w=" + name) return true;
    }
    return false;
  }
  // Starts a second program with `start` on its command line and makes it the suite's program: the
  // first one ends, since both main pages would take the steps given to "main". Gives what the new
  // main page reported when it loaded; null when it did not.
  static Json switch_to_program_on(const std::string& start) {
    auto second = ShellProcess::start(kProgram, display_->display(), {start});
    if (!second) {
      ADD_FAILURE() << second.error();
      return Json();
    }
    // Both programs' main pages report under the name "main"; this one's by its address.
    const auto main_of_second = [&]() -> std::optional<Json> {
      for (auto& r : PageDriver::loads(*service_)) {
        if (r.value("href", "") == start) return r;
      }
      return std::nullopt;
    };
    if (!wait_until(60, [&] { return main_of_second().has_value(); })) {
      ADD_FAILURE() << (*second)->stderr_text();
      return Json();
    }
    delete shell_;
    shell_ = second->release();
    // The window list may fail while the first program's windows go away.
    wait_until(10, [] {
      auto list = windows_->of_process(shell_->pid());
      if (!list || list->size() != 1) return false;
      main_id_ = list->front().id;
      return true;
    });
    return *main_of_second();
  }
  // The program's WebKit web processes (the sandbox starts each one below a bwrap of its own).
  static std::set<pid_t> web_processes() {
    std::set<pid_t> found;
    for (pid_t pid : process_tree(shell_->pid())) {
      if (command_name(pid) == "WebKitWebProces") found.insert(pid);  // the kernel keeps 15 bytes
    }
    return found;
  }
  // Brings the main window forward through its own page.
  static void main_to_front() {
    EXPECT_EQ(run("main", "return await call(\"kevra_window_ctl\", {op: \"front\"});"), ok());
    EXPECT_TRUE(becomes_active(main_id_));
  }

  static XWindows* windows_;
  static PageDriver* driver_;
  static SpeechRecorder* speech_;
  static FakeService* service_;
  static ShellProcess* shell_;
  static unsigned long main_id_;
};

XWindows* PanelWindowsE2e::windows_ = nullptr;
PageDriver* PanelWindowsE2e::driver_ = nullptr;
SpeechRecorder* PanelWindowsE2e::speech_ = nullptr;
FakeService* PanelWindowsE2e::service_ = nullptr;
ShellProcess* PanelWindowsE2e::shell_ = nullptr;
unsigned long PanelWindowsE2e::main_id_ = 0;

TEST_F(PanelWindowsE2e, OnlyHttpsAddressesOnTheApplicationHostOpenAWindow) {
  const std::string refused = "kevra_open_window: foreign host refused";
  struct Case {
    std::string url;
    Json reply;
  };
  const Case cases[] = {
      {"https://" + kApp + ":8443/app/panel?w=port", ok()},
      {"https://user:secret@" + kApp + "/app/panel?w=userinfo", ok()},
      {"http://" + kApp + "/app/panel?w=http", err(refused)},
      {"file:///app/panel", err(refused)},
      {"https://" + foreign_host() + "/app/panel?w=foreign", err(refused)},
      {"https://" + kSibling + "/app/panel?w=sibling", err(refused)},
      {"not an address", err("kevra_open_window: bad address")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const std::size_t before = windows().size();
    const std::string title = "address " + c.url;
    EXPECT_EQ(
        open_from("main", {{"url", c.url}, {"label", "kevra-battle-" + std::to_string(before)}, {"title", title}}),
        c.reply);
    if (c.reply == ok()) {
      EXPECT_NE(titled(title), 0u);
    } else {
      EXPECT_EQ(windows().size(), before);
    }
  }
  // The window went to the address with user information (its page cannot report: fetch refuses
  // addresses that carry credentials); the other port has no listener.
  EXPECT_TRUE(wait_until(20, [] { return page_requested("userinfo"); }));
  // Argument errors come before everything, in the order url, width, height, label, title.
  const std::string frame = "invalid args `{}` for command `kevra_open_window`: ";
  const auto arg_error = [&](const std::string& key, const std::string& reason) {
    std::string text = frame;
    text.replace(text.find("{}"), 2, key);
    return err(text + reason);
  };
  EXPECT_EQ(open_from("main", {{"label", "x"}}),
            arg_error("url", "command kevra_open_window missing required key url"));
  EXPECT_EQ(open_from("main", {{"url", "not an address"}, {"width", "wide"}}),
            arg_error("width", "invalid type: string \"wide\", expected f64"));
  EXPECT_EQ(open_from("main", {{"url", panel("x")}, {"height", 360}, {"label", 7}}),
            arg_error("label", "invalid type: integer `7`, expected a string"));
  EXPECT_EQ(open_from("main", {{"url", panel("x")}, {"title", false}}),
            arg_error("title", "invalid type: boolean `false`, expected a string"));
}

TEST_F(PanelWindowsE2e, DefaultLabelWindowGetsTheScriptsButNoCommandAndIsReusedWithoutNavigating) {
  // A label of non-ASCII letters only is "kevra-game"; no title gives the product's Persian name.
  EXPECT_EQ(open_from("main", {{"url", panel("game1")}, {"label", "کورا بازی"}}), ok());
  const unsigned long game = titled(kDefaultTitle);
  ASSERT_NE(game, 0u);
  EXPECT_TRUE(becomes_active(game));
  EXPECT_EQ(windows_->settles_at(game, 1280, 800).width, 1280);
  ASSERT_TRUE(wait_until(20, [] { return PageDriver::loaded(*service_, "game1").has_value(); }));
  const Json page = *PageDriver::loaded(*service_, "game1");
  EXPECT_EQ(page["panel_url"], kStart);
  EXPECT_EQ(page["boot_lang"], "undefined");  // panel windows get no boot language line
  EXPECT_EQ(page["desktop"], true);           // the bridge script ran
  EXPECT_EQ(page["shell"], "object");

  // Its label matches no grant: every command is refused, and the bridge's probe answers false.
  const Json refused = run("game1", R"(
    return {ctl: await call("kevra_window_ctl", {op: "maximize"}), tts: await call("tts_available", {}),
            open: await call("kevra_open_window", {url: location.href}), pong: await ping()};)");
  EXPECT_EQ(refused["ctl"], err("Command kevra_window_ctl not allowed by ACL"));
  EXPECT_EQ(refused["tts"], err("Command tts_available not allowed by ACL"));
  EXPECT_EQ(refused["open"], err("Command kevra_open_window not allowed by ACL"));
  EXPECT_EQ(refused["pong"], false);

  // A second call without a label brings that window forward; nothing else changes.
  main_to_front();
  const std::size_t before = windows().size();
  EXPECT_EQ(open_from("main", {{"url", panel("game2")}, {"title", "second"}, {"width", 600}, {"height", 500}}), ok());
  EXPECT_TRUE(becomes_active(game));
  EXPECT_EQ(windows().size(), before);
  EXPECT_EQ(titled(kDefaultTitle, 0), game);
  auto g = windows_->geometry(game);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 1280);
  EXPECT_EQ(g->height, 800);
  EXPECT_FALSE(page_requested("game2"));
}

TEST_F(PanelWindowsE2e, LabelsAreFilteredAndCutAndAnOpenLabelIsBroughtForward) {
  // 60 letters: the window's label is the first 48, which a second call finds.
  const std::string letters(60, 'q');
  EXPECT_EQ(open_from("main", {{"url", panel("sixty")}, {"label", letters}, {"title", "sixty"}}), ok());
  const unsigned long sixty = titled("sixty");
  ASSERT_NE(sixty, 0u);
  main_to_front();
  const std::size_t before = windows().size();
  EXPECT_EQ(open_from("main", {{"url", panel("fortyeight")}, {"label", letters.substr(0, 48)}, {"title", "48"}}), ok());
  EXPECT_TRUE(becomes_active(sixty));
  EXPECT_EQ(windows().size(), before);
  EXPECT_EQ(open_from("main", {{"url", panel("fortyseven")}, {"label", letters.substr(0, 47)}, {"title", "47"}}), ok());
  EXPECT_NE(titled("47"), 0u);

  // "kevra-battle-7" stays as it is, so its page is granted the commands; 100 x 100 opens 480 x 360.
  EXPECT_EQ(
      open_from("main",
                {{"url", panel("b7")}, {"label", "kevra-battle-7"}, {"title", "b7"}, {"width", 100}, {"height", 100}}),
      ok());
  const unsigned long b7 = titled("b7");
  ASSERT_NE(b7, 0u);
  EXPECT_EQ(windows_->settles_at(b7, 480, 360).width, 480);
  EXPECT_EQ(windows_->settles_at(b7, 480, 360).height, 360);
  EXPECT_TRUE(becomes_active(b7));
  ASSERT_TRUE(wait_until(20, [] { return PageDriver::loaded(*service_, "b7").has_value(); }));
  EXPECT_EQ(PageDriver::loaded(*service_, "b7")->at("panel_url"), kStart);
  // Its commands are granted, so its bridge finds native speech, where the "kevra-game" window's did not.
  EXPECT_EQ(run("b7", "return await ping();"), true);
  // A panel window has no minimum size of its own: kevra_window_ctl takes it down to 320 x 240.
  EXPECT_EQ(run("b7", "return await call(\"kevra_window_ctl\", {op: \"size\", width: 100, height: 100});"), ok());
  EXPECT_EQ(windows_->settles_at(b7, 320, 240).width, 320);

  // "main" brings the main window forward and does not navigate it.
  const std::size_t open_now = windows().size();
  EXPECT_EQ(open_from("b7", {{"url", panel("not-main")}, {"label", "main"}}), ok());
  EXPECT_TRUE(becomes_active(main_id_));
  EXPECT_EQ(windows().size(), open_now);
  EXPECT_FALSE(page_requested("not-main"));

  // A known label with a foreign address is refused before the label is looked at: b7 stays behind.
  EXPECT_EQ(open_from("main", {{"url", "https://" + foreign_host() + "/x"}, {"label", "kevra-battle-7"}}),
            err("kevra_open_window: foreign host refused"));
  EXPECT_FALSE(wait_until(2, [&] {
    auto a = windows_->active();
    return a && *a == b7;
  }));
}

TEST_F(PanelWindowsE2e, InnerSizeBoundsAndTitles) {
  struct Case {
    Json size;
    int width, height;
    std::string title;
  };
  const Case cases[] = {
      {{{"width", 10000}}, 7680, 800, "wide"},
      {{{"width", nullptr}, {"height", nullptr}}, 1280, 800, "nulls"},
      {{{"width", 640.4}, {"height", 5000}}, 640, 4320, "tall"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Json args = c.size;
    args["url"] = panel("size" + std::to_string(n));
    args["label"] = "private-size-" + std::to_string(n++);
    args["title"] = c.title;
    EXPECT_EQ(open_from("main", args), ok());
    const unsigned long id = titled(c.title);
    ASSERT_NE(id, 0u);
    XGeometry g = windows_->settles_at(id, c.width, c.height);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
  }
  // An empty title is kept empty.
  const auto empty_titled = [] {
    auto list = windows();
    return std::count_if(list.begin(), list.end(), [](const XWindow& w) { return w.title.empty(); });
  };
  EXPECT_EQ(empty_titled(), 0);
  EXPECT_EQ(open_from("main", {{"url", panel("untitled")}, {"label", "private-untitled"}, {"title", ""}}), ok());
  EXPECT_TRUE(wait_until(10, [&] { return empty_titled() == 1; }));
}

TEST_F(PanelWindowsE2e, TwoCallsAtOnceWithOneNewLabelMakeOneWindow) {
  const std::string taken_prefix = "a window with the label `";
  int races = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string label = "kevra-battle-twin" + std::to_string(round);
    const std::string title = "twin " + std::to_string(round);
    const Json a = {{"url", panel("twin-a" + std::to_string(round))}, {"label", label}, {"title", title}};
    const Json b = {{"url", panel("twin-b" + std::to_string(round))}, {"label", label}, {"title", title}};
    const Json replies = run("main", "return await Promise.all([call(\"kevra_open_window\", " + a.dump() +
                                         "), call(\"kevra_open_window\", " + b.dump() + ")]);");
    ASSERT_TRUE(replies.is_array() && replies.size() == 2) << replies;
    int refused = 0;
    for (const Json& r : replies) {
      if (r == ok()) continue;
      EXPECT_EQ(r, err(taken_prefix + label + "` already exists"));
      ++refused;
    }
    EXPECT_LE(refused, 1) << replies;
    races += refused;
    EXPECT_NE(titled(title), 0u);  // exactly one window
    EXPECT_FALSE(wait_until(1.5, [&] {
      auto list = windows();
      return std::count_if(list.begin(), list.end(), [&](const XWindow& w) { return w.title == title; }) > 1;
    }));
    // The label is in use by that one window: a third call finds it.
    const std::size_t open_now = windows().size();
    EXPECT_EQ(open_from("main", {{"url", panel("twin-c")}, {"label", label}}), ok());
    EXPECT_EQ(windows().size(), open_now);
  }
  std::printf("concurrent calls: %d of 3 rounds had both calls miss the open window\n", races);
}

// The main window on a start address from the command line: its page gets that address, a panel
// window's page the built-in one.
TEST_F(PanelWindowsE2e, PanelAddressIsTheBuiltInOneWhenTheMainWindowRunsOnAnother) {
  const std::string start = "https://" + kApp + "/app/other?from=command-line";
  const Json main_page = switch_to_program_on(start);
  ASSERT_FALSE(main_page.is_null());
  EXPECT_EQ(main_page.at("panel_url"), start);
  EXPECT_EQ(open_from("main", {{"url", panel("from-cli")}, {"label", "private-cli"}, {"title", "cli"}}), ok());
  ASSERT_TRUE(wait_until(20, [] { return PageDriver::loaded(*service_, "from-cli").has_value(); }));
  EXPECT_EQ(PageDriver::loaded(*service_, "from-cli")->at("panel_url"), kStart);
}

// In its top document a page calls its commands (a ping answered needs the granted tts_available);
// a frame inside it has neither the API nor the panel address, and a post of its own with a made-up
// key is refused.
const std::string kOwnKeyProbe = R"(
const frame = document.createElement("iframe");
document.body.appendChild(frame);
const inside = frame.contentWindow;
let post;
try { post = {ok: await inside.webkit.messageHandlers.__kevra_invoke.postMessage(["0".repeat(64), "kevra_app_ready", "{}"])}; }
catch (e) { post = {err: e && e.message !== undefined ? e.message : String(e)}; }
return {pong: await ping(), frame_api: typeof inside.__KEVRA_SHELL__, frame_panel_url: typeof inside.__KV_PANEL_URL,
        frame_post: post};)";

// Panel windows share one web process, the main window keeps its own; each panel window keeps its
// own script, key and grants there. When the shared process ends, the main window goes on and a new
// panel window opens in a new shared process.
TEST_F(PanelWindowsE2e, PanelWindowsShareOneWebProcessApartFromTheMainWindow) {
  const std::string start = "https://" + kApp + "/app/other?from=command-line&for=sharing";
  const Json main_page = switch_to_program_on(start);
  ASSERT_FALSE(main_page.is_null());
  EXPECT_EQ(main_page.at("panel_url"), start);
  const std::set<pid_t> main_only = web_processes();
  ASSERT_EQ(main_only.size(), 1u);

  const auto open_and_probe = [](const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(open_from("main", {{"url", panel(name)}, {"label", "private-" + name}, {"title", name}}), ok());
    ASSERT_TRUE(wait_until(20, [&] { return PageDriver::loaded(*service_, name).has_value(); }));
    EXPECT_EQ(PageDriver::loaded(*service_, name)->at("panel_url"), kStart);
    const Json probe = run(name, kOwnKeyProbe);
    EXPECT_EQ(probe["pong"], true);
    EXPECT_EQ(probe["frame_api"], "undefined");
    EXPECT_EQ(probe["frame_panel_url"], "undefined");
    EXPECT_EQ(probe["frame_post"], Json({{"err", shell::kInvokeRefused}}));
  };
  // The process of the panel windows: the one that is not the main window's.
  const auto panels_process = [&]() -> pid_t {
    std::set<pid_t> all = web_processes();
    EXPECT_EQ(all.size(), 2u) << "one for the main window, one for all panel windows";
    EXPECT_TRUE(std::includes(all.begin(), all.end(), main_only.begin(), main_only.end()));
    for (pid_t pid : all) {
      if (!main_only.count(pid)) return pid;
    }
    return 0;
  };

  ASSERT_NO_FATAL_FAILURE(open_and_probe("share-a"));
  ASSERT_NO_FATAL_FAILURE(open_and_probe("share-b"));
  const pid_t shared = panels_process();
  ASSERT_GT(shared, 0);

  ASSERT_EQ(kill(shared, SIGKILL), 0);
  EXPECT_TRUE(wait_until(10, [&] { return web_processes().count(shared) == 0; }));
  // The panel windows stay open without a page, as a panel window whose web process ended always did.
  EXPECT_NE(titled("share-a"), 0u);
  EXPECT_NE(titled("share-b"), 0u);
  // The main window goes on: its page still calls its commands.
  EXPECT_EQ(run("main", "return await call(\"kevra_window_ctl\", {op: \"front\"});"), ok());
  EXPECT_TRUE(becomes_active(main_id_));

  // New panel windows share a new process, with their own script and key again.
  ASSERT_NO_FATAL_FAILURE(open_and_probe("share-c"));
  ASSERT_NO_FATAL_FAILURE(open_and_probe("share-d"));
  const pid_t renewed = panels_process();
  EXPECT_GT(renewed, 0);
  EXPECT_NE(renewed, shared);
  EXPECT_EQ(web_processes().count(*main_only.begin()), 1u) << "the main window's process is still the same";
  // Building related views the way WebKit wants them: it warns of nothing.
  EXPECT_EQ(shell_->stderr_text().find("CRITICAL"), std::string::npos) << shell_->stderr_text();
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
