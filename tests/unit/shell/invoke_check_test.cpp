/*
 * Checks which grants check_invoke finds for a command, a window label and a page's origin. The
 * authority comes from build_command_authority, so a change to the grants built there can change
 * the expected counts here. It is built once for the suite and shared by the tests. A call that is
 * allowed returns the list of grants that apply, in order; a refused one returns an error text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "context/command_authority.h"
#include "kevra/build_config.h"
#include "platform/shell/acl.h"

namespace kevra::shell {
namespace {

const std::string kApp = build_config::kAppHost;
const std::string kSibling = build_config::kSiblingHost;
const std::string kDomain = build_config::kServiceDomain;
const std::string kStart = build_config::DEFAULT_START_ADDRESS;
constexpr const char* kLocal = "";  // the page is one the shell serves itself

class InvokeCheck : public ::testing::Test {
 protected:
  // gtest makes a new fixture object for each test, so the shared authority has to be static:
  // built here before the first test and freed after the last.
  static void SetUpTestSuite() {
    auto built = context::build_command_authority();
    ASSERT_TRUE(built.ok()) << built.error();
    authority_ = new CommandAuthority(std::move(built).value());
  }
  static void TearDownTestSuite() {
    delete authority_;
    authority_ = nullptr;
  }

  // An empty address gives a local origin and is not parsed. One that fails to parse is reported
  // and becomes a remote origin without an address; EXPECT is used because ASSERT cannot stand in
  // a function that returns a value.
  static InvokeOrigin origin_of(const std::string& address) {
    if (address.empty()) return InvokeOrigin{true, std::nullopt};
    auto parsed = url::parse(address);
    EXPECT_TRUE(parsed.ok()) << address;
    return InvokeOrigin{false, parsed.ok() ? std::optional<url::Url>(*parsed) : std::nullopt};
  }

  // The web view carries its window's label, as every window of ours has one web view.
  static Result<std::vector<const CommandGrant*>, std::string> check(const std::string& label,
                                                                     const std::string& address,
                                                                     const std::string& command) {
    // The label goes in twice, first as the web view's and then as the window's. With both equal,
    // these cases cannot show which of the two is matched; the last test does that.
    return check_invoke(*authority_, command, label, label, origin_of(address));
  }

  static CommandAuthority* authority_;
};
CommandAuthority* InvokeCheck::authority_ = nullptr;

struct InvokeCase {
  std::string label;
  std::string address;
  std::string command;
  std::size_t grants;  // how many grants apply; 0: refused
};

TEST_F(InvokeCheck, WindowsOriginsAndCommands) {
  // The count shows which origins matched: the application host has its own grant and also falls
  // under the "*." one, giving 2, while "other." under the service domain has only the latter,
  // giving 1. Labels are matched with their letter case, and the hyphen is required though nothing
  // need follow it: "kevra-battle-" passes and "kevra-battle" does not.
  const InvokeCase cases[] = {
      // Window labels, on the start address (origins 1 and 3 both cover the application host).
      {"main", kStart, "kevra_window_ctl", 2},
      {"kevra-battle-", kStart, "kevra_window_ctl", 2},
      {"kevra-battle-7", kStart, "kevra_window_ctl", 2},
      {"private-", kStart, "kevra_window_ctl", 2},
      {"private-x1", kStart, "kevra_window_ctl", 2},
      {"kevra-game", kStart, "kevra_window_ctl", 0},
      {"kevra-battle", kStart, "kevra_window_ctl", 0},
      {"Kevra-battle-1", kStart, "kevra_window_ctl", 0},
      {"Private-x", kStart, "kevra_window_ctl", 0},
      {"main2", kStart, "kevra_window_ctl", 0},
      {"", kStart, "kevra_window_ctl", 0},
      // Origins under the service domain.
      {"main", "https://" + kApp + ":443/app/x", "kevra_window_ctl", 2},
      {"main", "https://" + kSibling + "/", "kevra_window_ctl", 2},
      {"main", "https://" + kSibling + "/", "kevra_signin_mint", 2},
      {"main", "https://other." + kDomain + "/page?x#y", "kevra_window_ctl", 1},
      {"private-2", "https://a.b." + kDomain + "/", "tts_speak", 1},
      // Local pages.
      {"main", kLocal, "kevra_window_ctl", 1},
      {"kevra-battle-3", kLocal, "tts_available", 1},
      {"kevra-game", kLocal, "tts_available", 0},
      // Commands.
      {"main", kStart, "velk_devtools", 2},
      {"main", kStart, "velk_private_window", 2},
      {"main", kStart, "velk_set_options", 2},
      {"main", kStart, "shell_window_title", 2},
      {"main", kStart, "shell_window_internal_toggle_maximize", 2},
      {"main", kStart, "shell_app_version", 2},
      {"main", kStart, "shell_window_set_size", 0},
      {"main", kLocal, "shell_window_set_size", 0},
      {"main", kStart, "shell_webview_create", 0},
      {"main", kStart, "kevra_window_ctrl", 0},
      {"main", kStart, "Kevra_window_ctl", 0},
      {"main", kStart, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + " | " + (c.address.empty() ? "local" : c.address) + " | " + c.command);
    auto result = check(c.label, c.address, c.command);
    // No applying grant must come back as an error, not as a success with an empty list. The text
    // quotes the command as given, so the empty command leaves two spaces in a row.
    if (c.grants == 0) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), "Command " + c.command + " not allowed by ACL");
    } else {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result->size(), c.grants);
    }
  }
}

TEST_F(InvokeCheck, OriginsOutsideTheGrantsAreRefusedInEveryWindow) {
  // All but the last are near misses of a granted origin: http instead of https, port 8443 instead
  // of the default, the bare service domain with nothing before it, a prefix joined on without a
  // dot, and a granted name followed by ".evil.test".
  const std::string refused[] = {
      "http://" + kApp + "/app/quorvellin", "https://" + kApp + ":8443/app/quorvellin",
      "http://" + kSibling + "/",           "https://" + kDomain + "/",
      "https://evil" + kDomain + "/",       "https://" + kDomain + ".evil.test/",
      "https://" + kApp + ".evil.test/",    "https://example.test/",
  };
  for (const auto& address : refused) {
    for (const char* label : {"main", "kevra-battle-1", "private-x", "kevra-game"}) {
      for (const char* command : {"kevra_window_ctl", "kevra_signin_mint", "shell_window_title"}) {
        EXPECT_FALSE(check(label, address, command).ok()) << label << " " << address << " " << command;
      }
    }
  }
}

TEST_F(InvokeCheck, GrantsThatApplyKeepTheirOrder) {
  auto result = check("main", kStart, "kevra_window_ctl");
  ASSERT_TRUE(result.ok());
  // The size is asserted first because the next lines index both entries. The exact host's grant
  // has to come before the wildcard's.
  ASSERT_EQ(result->size(), 2u);
  EXPECT_EQ((*result)[0]->context.remote->source, "https://" + kApp);
  EXPECT_EQ((*result)[1]->context.remote->source, "https://*." + kDomain);
}

// Only window globs are granted: a web view's own label opens nothing, and a remote page without
// an address matches no origin.
TEST_F(InvokeCheck, WebViewLabelAndMissingAddressGrantNothing) {
  const InvokeOrigin start = origin_of(kStart);
  EXPECT_FALSE(check_invoke(*authority_, "tts_stop", "main", "kevra-game", start).ok());
  // The same two labels swapped: only the window's, given last, decides.
  EXPECT_TRUE(check_invoke(*authority_, "tts_stop", "kevra-game", "main", start).ok());
  EXPECT_FALSE(check_invoke(*authority_, "tts_stop", "main", "main", InvokeOrigin{false, std::nullopt}).ok());
}

}  // namespace
}  // namespace kevra::shell
