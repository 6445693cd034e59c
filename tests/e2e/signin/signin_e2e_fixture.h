// What the shared sign-in's end-to-end tests share: one display with a window manager and one real
// keyring for the whole suite, the fake panel page that reports every load, and the program started
// on a vault of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/e2e/display_suite.h"
#include "tests/support/e2e/program_under_test.h"
#include "tests/support/e2e/signin_world.h"

namespace kevra::test::e2e {

using Json = nlohmann::json;

inline constexpr char kLogPrefix[] = "[kevra-signin] ";

// The panel page's routes (its start address and any other path under /app), the report sink, the
// service's session page (a redirect to the panel that sets a session cookie), and `extra` before
// them all.
Json panel_routes(const Json& extra = Json::array());

// Every load of the panel page, in order: {href, panel_url, cookie, history} (cookie as the page saw
// it before setting its own "kv_seen" cookie; history its session history's length). A page at an
// address with "cue=1" also polls POST "/cue" and calls kevra_signin_forget when the answer is
// "forget", then posts {forget: {ok|err}} to "/report".
std::vector<Json> page_loads(const FakeService& service);
// The loads whose address is `href`.
std::vector<Json> page_loads_at(const FakeService& service, const std::string& href);

// The lines the program wrote with the sign-in prefix, without it.
std::vector<std::string> signin_log(const ShellProcess& shell);

class SigninE2e : public DisplaySuite {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // The program on `vault`, shared sign-in on unless `extra_env` says otherwise.
  std::unique_ptr<ShellProcess> start_shell(const std::filesystem::path& vault,
                                            const std::vector<std::string>& args = {},
                                            const std::vector<std::string>& extra_env = {});

  static SigninWorld* world_;
};

}  // namespace kevra::test::e2e
