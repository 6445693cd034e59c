// The installer download end to end: the real program under Xvfb, a page of the application host
// that uploads a signed installer in 1 MiB base64 chunks, listens to the progress events and
// installs it. The accepted package is the project's own, made by CPack from this build and signed
// by packaging/sign-deb.sh. The trusted keyring is a test key bound over the build's fixed keyring path in this
// namespace; xdg-open is the recording fake on PATH; the AppImage is the signing support's probe,
// which records that it ran.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "tests/support/e2e/display_suite.h"
#include "tests/support/e2e/program_under_test.h"
#include "tests/support/files/file_text.h"
#include "tests/support/process/child_process.h"
#include "tests/support/signing/signing_fixtures.h"

namespace kevra::test::e2e {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kChunk = 1024 * 1024;

std::string base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(alphabet[(v >> s) & 63]);
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// The uploading page: for each installer in turn, begin, 1 MiB chunks, install; every answer and
// every progress event is reported. After an accepted install the shell ends, so it comes last. An
// upload with a "refill" source begins its name again right after the install and sends that
// source's chunks at once, as a hostile page would inside the 0.9 s before the shell ends.
std::string upload_page(const Json& uploads) {
  return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>update</title></head><body>update<script>
(async () => {
  const shell = window.__KEVRA_SHELL__;
  const call = async (name, args) => {
    try { return {ok: await shell.invoke(name, args)}; } catch (e) { return {err: String(e)}; }
  };
  let progress = [];
  shell.listen("kevra://update-progress", (e) => progress.push(e.payload));
  for (const upload of )" +
         uploads.dump() + R"() {
    const bytes = atob(await (await fetch(upload.source)).text());
    const refill = upload.refill ? atob(await (await fetch(upload.refill)).text()) : null;
    const send = async (data, chunks) => {
      for (let at = 0; at < data.length; at += )" +
         std::to_string(kChunk) + R"()
        chunks.push(await call("kevra_update_chunk", {data: btoa(data.slice(at, at + )" +
         std::to_string(kChunk) + R"())}));
    };
    const out = {name: upload.name, chunks: []};
    progress = [];
    out.begin = await call("kevra_update_begin", {filename: upload.name, total: bytes.length});
    await send(bytes, out.chunks);
    await new Promise((done) => setTimeout(done, 300));  // the last event
    out.progress = progress;
    out.install = await call("kevra_update_install", {});
    if (refill !== null) {
      out.refill = {begin: await call("kevra_update_begin", {filename: upload.name}), chunks: []};
      await send(refill, out.refill.chunks);
    }
    await fetch("/report", {method: "POST", body: JSON.stringify(out)});
  }
})();
</script></body></html>)";
}

// A page outside the service domain: the grants refuse all three commands.
std::string foreign_page() {
  return R"(<!DOCTYPE html><html><body>foreign<script>
(async () => {
  const out = {};
  for (const name of ["kevra_update_begin", "kevra_update_chunk", "kevra_update_install"]) {
    try { out[name] = {ok: await window.__KEVRA_SHELL__.invoke(name, {filename: "a.deb", data: "YQ"})}; }
    catch (e) { out[name] = {err: String(e)}; }
  }
  await fetch("/report", {method: "POST", body: JSON.stringify(out)});
})();
</script></body></html>)";
}

Json text_route(const std::string& path, const std::string& body) {
  return route("GET", path, 200, body, {{"Content-Type", "text/plain"}});
}

std::string random_bytes(std::size_t size) {
  std::mt19937_64 random(11);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// The percent of every chunk of `size` bytes, as the shell computes it.
Json expected_progress(std::size_t size) {
  Json list = Json::array();
  for (std::size_t received = 0; received < size;) {
    received = std::min(size, received + kChunk);
    const auto percent = static_cast<int>(std::min(100.0, std::round(100.0 * received / size)));
    list.push_back({{"received", received}, {"total", size}, {"percent", percent}});
  }
  return list;
}

class UpdateE2e : public DisplaySuite {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(start_display());

    const fs::path dir = work_dir() / "signing";
    auto trusted = TestKey::make(dir / "trusted");
    ASSERT_TRUE(trusted) << trusted.error();
    auto untrusted = TestKey::make(dir / "untrusted", {.user_id = "Someone Else <else@example.invalid>"});
    ASSERT_TRUE(untrusted) << untrusted.error();
    auto keyring = bind_trusted_keyring_folder(dir / "keyrings");
    ASSERT_TRUE(keyring) << keyring.error();
    ASSERT_TRUE(write_keyring(*keyring, {trusted->get()}));

    // The project's own package, signed with the trusted key by the project's script.
    auto packaged = run_child({KEVRA_CPACK, "-G", "DEB", "--config", KEVRA_BINARY_DIR "/CPackConfig.cmake", "-D",
                               "CPACK_OUTPUT_FILE_PREFIX=" + (dir / "package").string(), "-D",
                               "CPACK_PACKAGE_DIRECTORY=" + (dir / "cpack").string()},
                              environment_with({}));
    ASSERT_TRUE(packaged && packaged->exit_code == 0) << (packaged ? packaged->out + packaged->err : packaged.error());
    std::optional<fs::path> deb;
    for (const auto& entry : fs::directory_iterator(dir / "package")) {
      if (entry.path().extension() == ".deb") deb = entry.path();
    }
    ASSERT_TRUE(deb);
    auto signed_deb = run_child({KEVRA_SOURCE_DIR "/packaging/sign-deb.sh", deb->string(), (*trusted)->fingerprint(),
                                 (*trusted)->home().string()},
                                environment_with({}));
    ASSERT_TRUE(signed_deb && signed_deb->exit_code == 0) << (signed_deb ? signed_deb->err : signed_deb.error());
    deb_name_ = new std::string(deb->filename().string());

    // A package of a few chunks signed by a key that is not trusted.
    auto untrusted_deb = build_deb(
        dir / "deb",
        {.package = "kevra-update-probe", .version = "2.0", .payload = random_bytes(2 * kChunk + kChunk / 2)});
    ASSERT_TRUE(untrusted_deb) << untrusted_deb.error();
    ASSERT_TRUE(sign_deb(*untrusted_deb, **untrusted));
    auto appimage = build_appimage(dir / "probe.AppImage");
    ASSERT_TRUE(appimage) << appimage.error();
    ASSERT_TRUE(sign_appimage(*appimage, **trusted));
    files_ = new Files{read_file_text(*deb), read_file_text(*untrusted_deb), read_file_text(*appimage)};

    // The fake xdg-open first on the program's PATH; it logs beside itself.
    bin_ = new fs::path(work_dir() / "bin");
    fs::create_directories(*bin_);
    fs::copy_file(KEVRA_SOURCE_DIR "/tests/support/update/fake_xdg_open_recorder.sh", *bin_ / "xdg-open");
  }
  static void TearDownTestSuite() {
    delete files_;
    delete bin_;
    delete deb_name_;
    DisplaySuite::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DisplaySuite::SetUp());
    ASSERT_TRUE(files_ != nullptr);
    fs::remove(xdg_open_log());
  }

  static std::unique_ptr<FakeService> serve_routes(const Json& routes) { return start_service({{"routes", routes}}); }
  // The uploading page with both packages to fetch, the trusted one and the untrusted one.
  static std::unique_ptr<FakeService> serve_packages(const Json& uploads) {
    return serve_routes(Json::array({html_route("/app/quorvellin", upload_page(uploads)),
                                     text_route("/untrusted.b64", base64(files_->untrusted_deb)),
                                     text_route("/trusted.b64", base64(files_->deb)), report_route()}));
  }
  // The program with the fake xdg-open first on its PATH.
  std::unique_ptr<ShellProcess> start_shell() {
    const char* path = std::getenv("PATH");
    return DisplaySuite::start_shell(
        {.args = {}, .environment = {"PATH=" + bin_->string() + ":" + (path ? path : "/usr/bin:/bin")}});
  }
  static fs::path xdg_open_log() { return *bin_ / "xdg-open.log"; }
  // The one path xdg-open was given.
  static fs::path handed_over_path() {
    std::string line = read_file_text(xdg_open_log());
    EXPECT_TRUE(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1) << line;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  struct Files {
    std::string deb, untrusted_deb, appimage;
  };
  static Files* files_;
  static fs::path* bin_;
  static std::string* deb_name_;
};

UpdateE2e::Files* UpdateE2e::files_ = nullptr;
fs::path* UpdateE2e::bin_ = nullptr;
std::string* UpdateE2e::deb_name_ = nullptr;

TEST_F(UpdateE2e, TheSignedPackageIsHandedToXdgOpenAndTheShellEndsWithZero) {
  const Json uploads = Json::array(
      {{{"name", "untrusted.deb"}, {"source", "/untrusted.b64"}}, {{"name", *deb_name_}, {"source", "/trusted.b64"}}});
  auto service = serve_packages(uploads);
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(90, [&] { return service->posted("/report").size() >= 2; })) << shell->stderr_text();
  const auto reports = service->posted("/report");
  const fs::path folder = shell->home() / "cache" / "kevra-update";

  // Signed by a key that is not trusted: refused, nothing started, the shell stays.
  const Json& refused = reports[0];
  EXPECT_EQ(refused["begin"], Json({{"ok", (folder / "untrusted.deb").string()}}));
  EXPECT_EQ(refused["progress"], expected_progress(files_->untrusted_deb.size()));
  EXPECT_EQ(refused["install"], Json({{"err", "installer signature check failed: no trusted signature"}}))
      << refused.dump();
  ASSERT_EQ(refused["chunks"].size(), 3u);
  EXPECT_EQ(refused["chunks"][0], Json({{"ok", kChunk}}));
  EXPECT_EQ(refused["chunks"][2], Json({{"ok", files_->untrusted_deb.size()}}));

  const Json& accepted = reports[1];
  const fs::path deb = folder / *deb_name_;
  EXPECT_EQ(accepted["begin"], Json({{"ok", deb.string()}}));
  EXPECT_EQ(accepted["chunks"].back(), Json({{"ok", files_->deb.size()}}));
  EXPECT_EQ(accepted["progress"], expected_progress(files_->deb.size()));
  EXPECT_EQ(accepted["install"], Json({{"ok", deb.string()}}));
  EXPECT_EQ(read_file_text(deb), files_->deb);

  // Handed to xdg-open once, by a fresh name of the accepted package (the refused one never); the
  // shell ends with 0 about 0.9 s after the hand-over.
  const auto exit_code = shell->wait_exit(10);
  const auto ended = fs::file_time_type::clock::now();
  ASSERT_EQ(exit_code, 0) << shell->stderr_text();
  ASSERT_TRUE(fs::exists(xdg_open_log()));
  const fs::path handed = handed_over_path();
  EXPECT_EQ(handed.filename(), *deb_name_);
  EXPECT_EQ(handed.parent_path().parent_path(), folder);
  EXPECT_TRUE(read_file_text(handed) == files_->deb) << handed;
  const double after = std::chrono::duration<double>(ended - fs::last_write_time(xdg_open_log())).count();
  EXPECT_GT(after, 0.8);
  EXPECT_LT(after, 3.0);
}

TEST_F(UpdateE2e, APackageRefilledRightAfterItsInstallIsNotWhatThePackageToolGets) {
  const Json uploads = Json::array({{{"name", *deb_name_}, {"source", "/trusted.b64"}, {"refill", "/untrusted.b64"}}});
  auto service = serve_packages(uploads);
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(90, [&] { return !service->posted("/report").empty(); })) << shell->stderr_text();
  const Json report = service->posted("/report")[0];
  const fs::path deb = shell->home() / "cache" / "kevra-update" / *deb_name_;
  ASSERT_EQ(report["install"], Json({{"ok", deb.string()}})) << report.dump();
  // The page may fill its download again: a new file under the same name.
  EXPECT_EQ(report["refill"]["begin"], Json({{"ok", deb.string()}})) << report.dump();
  EXPECT_EQ(report["refill"]["chunks"].back(), Json({{"ok", files_->untrusted_deb.size()}})) << report.dump();
  ASSERT_EQ(shell->wait_exit(10), 0) << shell->stderr_text();

  // The package tool's file still holds the checked package, byte for byte.
  EXPECT_TRUE(read_file_text(deb) == files_->untrusted_deb);
  const fs::path handed = handed_over_path();
  EXPECT_NE(handed, deb);
  EXPECT_TRUE(read_file_text(handed) == files_->deb) << handed;
}

TEST_F(UpdateE2e, ASignedAppImageRunsAndTheShellEndsWithZero) {
  const Json uploads = Json::array({{{"name", "Kevra.AppImage"}, {"source", "/appimage.b64"}}});
  auto service = serve_routes(Json::array({html_route("/app/quorvellin", upload_page(uploads)),
                                           text_route("/appimage.b64", base64(files_->appimage)), report_route()}));
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(90, [&] { return !service->posted("/report").empty(); })) << shell->stderr_text();
  const Json report = service->posted("/report")[0];
  const fs::path appimage = shell->home() / "cache" / "kevra-update" / "Kevra.AppImage";
  EXPECT_EQ(report["install"], Json({{"ok", appimage.string()}})) << report.dump();
  EXPECT_EQ(report["progress"], expected_progress(files_->appimage.size()));
  EXPECT_EQ(shell->wait_exit(10), 0) << shell->stderr_text();
  EXPECT_TRUE(wait_until(5, [&] { return read_file_text(probe_marker(appimage)) == "ran\n"; }));
  struct stat st {};
  ASSERT_EQ(::stat(appimage.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(xdg_open_log()));
}

TEST_F(UpdateE2e, APageOfAForeignHostGetsTheAclTextForAllThree) {
  const std::string foreign = "https://" + foreign_host() + "/update";
  auto service = serve_routes(Json::array(
      {html_route("/app/quorvellin", "<!DOCTYPE html><script>location.href = \"" + foreign + "\";</script>"),
       html_route("/update", foreign_page()), report_route()}));
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(60, [&] { return !service->posted("/report").empty(); })) << shell->stderr_text();
  const Json report = service->posted("/report")[0];
  for (const char* name : {"kevra_update_begin", "kevra_update_chunk", "kevra_update_install"}) {
    EXPECT_EQ(report[name], Json({{"err", "Command " + std::string(name) + " not allowed by ACL"}})) << name;
  }
  EXPECT_FALSE(fs::exists(shell->home() / "cache" / "kevra-update"));
  EXPECT_EQ(shell->wait_exit(0.5), std::nullopt);  // still running
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
