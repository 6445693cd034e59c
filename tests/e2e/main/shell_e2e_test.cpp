// The real program under Xvfb against a fake service on 127.0.0.1:443, in a namespace of its own:
// the main window's page and its commands, the second copy, the offline page and its retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "src/main/offline_page.h"
#include "src/main/window_title.h"
#include "tests/support/e2e/display_suite.h"
#include "tests/support/e2e/program_under_test.h"
#include "tests/support/e2e/screenshot.h"

namespace kevra::test::e2e {
namespace {

using Json = nlohmann::json;

std::string upper(std::string text) {
  for (auto& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The fake panel: it reads what the shell gave it, calls commands and posts everything to /report.
// Only the page on the start address opens a second copy, so the copy does not open a third.
std::string panel_page() {
  return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>panel</title></head>
<body style="background:#ffffff">panel<script>
(async () => {
  const out = {href: location.href, panel_url: window.__KV_PANEL_URL, boot_lang: window.__KV_BOOT_LANG,
               shell: typeof window.__KEVRA_SHELL__, calls: {}};
  const call = async (name, args) => {
    try { return {ok: await window.__KEVRA_SHELL__.invoke(name, args)}; } catch (e) { return {err: String(e)}; }
  };
  const first = location.pathname === "/app/quorvellin";
  const calls = [
    ["ready", "kevra_app_ready", {}],
    ["gate_show", "kevra_gate_show", {}],
    ["gate_open", "kevra_gate_open", {}],
    ["devtools", "velk_devtools", {}],
    ["misspelt", "kevra_App_ready", {}],
    ["trailing", "tts_stop ", {}],
    ["missing_url", "kevra_open_app_window", {}],
    ["number_url", "kevra_open_app_window", {url: 5}],
    ["null_url", "kevra_open_app_window", {url: null}],
    ["bytes_url", "kevra_open_app_window", new Uint8Array([1, 2, 3])],
    ["http_url", "kevra_open_app_window", {url: "http://)" +
         kApp + R"(/app/x"}],
    ["bad_url", "kevra_open_app_window", {url: "not an address"}],
  ];
  if (first) calls.push(["second", "kevra_open_app_window", {url: "HTTPS://)" +
         upper(kApp) + R"(/app/Second?from=main"}]);
  for (const [key, name, args] of calls) out.calls[key] = await call(name, args);
  await fetch("/report", {method: "POST", body: JSON.stringify(out)});
})();
</script></body></html>)";
}

Json routes() {
  Json list = Json::array();
  for (const char* path : {"/app/quorvellin", "/app/Second"}) list.push_back(html_route(path, panel_page()));
  list.push_back(report_route());
  return {{"routes", list}};
}

std::vector<Json> reports(const FakeService& service) { return service.posted("/report"); }

// GET requests of `path`, whatever their query.
int times_requested(const FakeService& service, const std::string& path) {
  int n = 0;
  for (const auto& r : service.requests()) n += r.method == "GET" && r.path.substr(0, r.path.find('?')) == path;
  return n;
}
bool requested(const FakeService& service, const std::string& path) { return times_requested(service, path) > 0; }

void append_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One second of near silence, 8 kHz, 8-bit mono: every byte is below 0x80, so it travels as text.
std::string wav_file() {
  constexpr std::uint32_t kSamples = 8000;
  std::string wav = "RIFF";
  append_le(wav, 36 + kSamples, 4);
  wav += "WAVEfmt ";
  append_le(wav, 16, 4);
  append_le(wav, 1, 2);  // PCM
  append_le(wav, 1, 2);  // mono
  append_le(wav, 8000, 4);
  append_le(wav, 8000, 4);
  append_le(wav, 1, 2);
  append_le(wav, 8, 2);
  wav += "data";
  append_le(wav, kSamples, 4);
  wav.append(kSamples, '\x7f');
  return wav;
}

// The panel goes to a media file in the main window, after it reported.
Json media_routes() {
  const std::string page = R"(<!DOCTYPE html><html><body>panel<script>
(async () => {
  await fetch("/report", {method: "POST", body: JSON.stringify({href: location.href})});
  location.href = "/media/tone.wav";
})();
</script></body></html>)";
  return {{"routes", Json::array({html_route("/app/quorvellin", page),
                                  route("GET", "/media/tone.wav", 200, wav_file(),
                                        {{"Content-Type", "audio/x-wav"}, {"X-Content-Type-Options", "nosniff"}}),
                                  report_route()})}};
}

// Where a screenshot of the offline page draws its first line, the antenna: the box around the topmost
// run of rows holding a pixel unlike the page's background.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};
constexpr std::uint32_t kOfflineBackground = 0x0b1220;
Box first_drawn_band(const Screenshot& shot) {
  auto row_drawn = [&](int y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.at(x, y) != kOfflineBackground) return true;
    }
    return false;
  };
  int top = 0;
  while (top < shot.height && !row_drawn(top)) ++top;
  int bottom = top;
  while (bottom < shot.height && row_drawn(bottom)) ++bottom;
  int left = shot.width, right = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.at(x, y) != kOfflineBackground) left = std::min(left, x), right = std::max(right, x + 1);
    }
  }
  return left < right ? Box{left, top, right - left, bottom - top} : Box{};
}

// Pixels that differ between the two boxes laid over each other by their top left corners; a pixel
// outside one box counts as background there.
std::uint64_t differing_pixels(const Screenshot& a, const Box& in_a, const Screenshot& b, const Box& in_b) {
  std::uint64_t n = 0;
  for (int y = 0; y < std::max(in_a.height, in_b.height); ++y) {
    for (int x = 0; x < std::max(in_a.width, in_b.width); ++x) {
      const auto pixel = [&](const Screenshot& shot, const Box& box) {
        return x < box.width && y < box.height ? shot.at(box.x + x, box.y + y) : kOfflineBackground;
      };
      n += pixel(a, in_a) != pixel(b, in_b);
    }
  }
  return n;
}

class ShellE2e : public DisplaySuite {
 protected:
  // The offline page is on screen: its dark background fills the window and its green button shows.
  // Gives the screenshot when it is.
  std::optional<Screenshot> offline_page(const std::string& name) {
    const auto png = std::filesystem::path(KEVRA_BINARY_DIR) / "tests" / "e2e" / "main" / (name + ".png");
    auto shot = take_screenshot(display_->display(), png);
    if (!shot || shot->share_of(0x0b1220) < 0.5 || shot->count_of(0x2f8f5b) < 1000) return std::nullopt;
    return std::move(shot).value();
  }
  bool offline_page_shown(const std::string& name) { return offline_page(name).has_value(); }
  // The offline page once it has settled: two screenshots in a row alike.
  std::optional<Screenshot> settled_offline_page(const std::string& name, double seconds) {
    std::optional<Screenshot> last, settled;
    wait_until(seconds, [&] {
      auto shot = offline_page(name);
      if (shot && last && shot->raw == last->raw) settled = shot;
      last = std::move(shot);
      return settled.has_value();
    });
    return settled;
  }
};

TEST_F(ShellE2e, MainWindowPageSeesItsGlobalsAndCommandsAnswer) {
  auto service = start_service(routes());
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(60, [&] { return reports(*service).size() >= 2; })) << shell->stderr_text();

  const auto all = reports(*service);
  const Json* main_report = nullptr;
  const Json* second_report = nullptr;
  for (const auto& r : all) {
    if (r.value("href", "") == kStart) main_report = &r;
    if (r.value("href", "") == "https://" + kApp + "/app/Second?from=main") second_report = &r;
  }
  ASSERT_TRUE(main_report) << Json(all).dump(1);
  const Json& m = *main_report;
  EXPECT_EQ(m["shell"], "object");
  EXPECT_EQ(m["panel_url"], kStart);
  EXPECT_EQ(m["boot_lang"], "");  // no "reg" here
  const Json& c = m["calls"];
  EXPECT_EQ(c["ready"], Json({{"ok", nullptr}}));
  EXPECT_EQ(c["gate_show"], Json({{"ok", nullptr}}));
  EXPECT_EQ(c["gate_open"], Json({{"ok", nullptr}}));
  EXPECT_EQ(c["devtools"], Json({{"err", "Command velk_devtools not found"}}));
  EXPECT_EQ(c["misspelt"], Json({{"err", "Command kevra_App_ready not allowed by ACL"}}));
  EXPECT_EQ(c["trailing"], Json({{"err", "Command tts_stop  not allowed by ACL"}}));
  const std::string frame = "invalid args `url` for command `kevra_open_app_window`: ";
  EXPECT_EQ(c["missing_url"], Json({{"err", frame + "command kevra_open_app_window missing required key url"}}));
  EXPECT_EQ(c["number_url"], Json({{"err", frame + "invalid type: integer `5`, expected a string"}}));
  EXPECT_EQ(c["null_url"], Json({{"err", frame + "invalid type: null, expected a string"}}));
  EXPECT_EQ(c["bytes_url"],
            Json({{"err", frame + "command kevra_open_app_window expected a value for key url but the IPC call "
                                  "used a bytes payload"}}));
  EXPECT_EQ(c["http_url"], Json({{"err", "foreign host refused"}}));
  EXPECT_EQ(c["bad_url"], Json({{"err", "bad address"}}));
  EXPECT_EQ(c["second"], Json({{"ok", nullptr}}));

  // The second copy was started on the lower-cased address and opened its own main window there.
  ASSERT_TRUE(second_report) << Json(all).dump(1);
  EXPECT_EQ((*second_report)["panel_url"], "https://" + kApp + "/app/Second?from=main");
}

TEST_F(ShellE2e, OfflinePageWhileTheHostIsUnreachableThenRetryComesBack) {
  ASSERT_TRUE(write_hosts(false));  // the application host does not resolve
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  auto unresolved = settled_offline_page("offline-unresolved", 40);
  ASSERT_TRUE(unresolved) << shell->stderr_text();

  // Resolves now, but nothing listens: the next retry fails otherwise, and a fresh offline page with
  // that failure's status replaces the first. Only the small print differs.
  ASSERT_TRUE(write_hosts(true));
  std::optional<Screenshot> refused;
  EXPECT_TRUE(wait_until(15, [&] {
    refused = settled_offline_page("offline-refused", 1);
    return refused && refused->raw != unresolved->raw;
  }));
  if (refused) {
    EXPECT_LT(refused->differing_pixels(*unresolved), refused->pixels / 100);
  }

  auto service = start_service(routes());
  ASSERT_TRUE(service);
  // The next 10-second retry loads the start address, and the panel takes the window over.
  EXPECT_TRUE(wait_until(25, [&] { return !reports(*service).empty(); })) << shell->stderr_text();
  EXPECT_TRUE(wait_until(5, [&] { return !offline_page_shown("back-online"); }));
}

// The antenna above the title is a colour emoji: the same page with a code point that no font has
// (U+0378, unassigned) in its place draws the missing-glyph box there instead, and the two differ.
TEST_F(ShellE2e, OfflinePageDrawsItsAntennaNotTheMissingGlyphBox) {
  ASSERT_TRUE(write_hosts(false));
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  auto offline = settled_offline_page("offline-antenna", 40);
  ASSERT_TRUE(offline) << shell->stderr_text();

  // Served on the start address, so the offline page's retry loads it into the same window. Its status
  // differs, so its small print tells it apart even where both draw the box.
  std::string boxed_page = main::offline_page_html(main::window_title(), 0, kStart);
  const std::string antenna = "\xF0\x9F\x93\xA1";  // U+1F4E1
  const auto at = boxed_page.find(antenna);
  ASSERT_NE(at, std::string::npos);
  boxed_page.replace(at, antenna.size(), "\xCD\xB8");  // U+0378
  ASSERT_TRUE(write_hosts(true));
  auto service = start_service({{"routes", Json::array({html_route("/app/quorvellin", boxed_page)})}});
  ASSERT_TRUE(service);
  std::optional<Screenshot> boxed;
  ASSERT_TRUE(wait_until(25, [&] {
    boxed = settled_offline_page("offline-missing-glyph", 1);
    return boxed && boxed->raw != offline->raw;
  })) << shell->stderr_text();

  const Box antenna_box = first_drawn_band(*offline);
  const Box missing_box = first_drawn_band(*boxed);
  // Both are a glyph of the 44-pixel line above the title, not the title itself.
  for (const Box& box : {antenna_box, missing_box}) {
    EXPECT_GT(box.height, 10);
    EXPECT_LT(box.height, 70);
    EXPECT_LT(box.width, 70);
  }
  const int area = std::max(antenna_box.width, missing_box.width) * std::max(antenna_box.height, missing_box.height);
  EXPECT_GT(differing_pixels(*offline, antenna_box, *boxed, missing_box), static_cast<std::uint64_t>(area) / 5)
      << "antenna " << antenna_box.width << "x" << antenna_box.height << ", missing glyph " << missing_box.width << "x"
      << missing_box.height;
}

TEST_F(ShellE2e, UntrustedCertificateShowsTheOfflinePageAndIsNeverAccepted) {
  auto untrusted = start_service(routes(), pki().value()->untrusted);
  ASSERT_TRUE(untrusted);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  EXPECT_TRUE(wait_until(40, [&] { return offline_page_shown("offline-certificate"); })) << shell->stderr_text();
  EXPECT_FALSE(requested(*untrusted, "/app/quorvellin"));  // no request went over the refused connection
  untrusted->stop();

  auto trusted = start_service(routes());
  ASSERT_TRUE(trusted);
  EXPECT_TRUE(wait_until(25, [&] { return !reports(*trusted).empty(); })) << shell->stderr_text();
}

// A media file in the main window: WebKit shows it in a media document and ends the load, after it
// committed, with the plug-in error "plug-in will handle load" once its player takes the file over.
// The web view handles it: no offline page, no retry of the start address. (Sniffed, the file would be
// "audio/wave", which WebKit does not show but downloads; hence the type it is sent with.)
TEST_F(ShellE2e, MediaFileInTheMainWindowStaysOnScreen) {
  auto service = start_service(media_routes());
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(60, [&] { return requested(*service, "/media/tone.wav"); })) << shell->stderr_text();
  // Longer than the offline page's 10-second retry.
  EXPECT_FALSE(wait_until(13, [&] { return offline_page_shown("media-document"); })) << shell->stderr_text();
  EXPECT_EQ(times_requested(*service, "/app/quorvellin"), 1);
  EXPECT_EQ(reports(*service).size(), 1u);
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
