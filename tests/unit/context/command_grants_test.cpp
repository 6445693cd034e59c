#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "context/command_authority.h"
#include "context/command_catalog.h"
#include "kevra/build_config.h"

namespace kevra::context {
namespace {

using shell::CommandGrant;
using shell::GrantContext;

std::vector<std::string> glob_sources(const std::vector<text::LabelGlob>& globs) {
  std::vector<std::string> sources;
  for (const auto& glob : globs) sources.push_back(glob.source());
  return sources;
}

TEST(PanelCapability, WindowsOriginsAndPermissions) {
  const Capability capability = panel_capability();
  EXPECT_EQ(capability.windows, (std::vector<std::string>{"main", "kevra-battle-*", "private-*"}));
  EXPECT_TRUE(capability.webviews.empty());
  EXPECT_TRUE(capability.local_pages);
  EXPECT_EQ(capability.remote_origins,
            (std::vector<std::string>{std::string("https://") + build_config::kAppHost,
                                      std::string("https://") + build_config::kSiblingHost,
                                      std::string("https://*.") + build_config::kServiceDomain}));
  ASSERT_EQ(capability.permissions.size(), 21u);
  EXPECT_EQ(capability.permissions.front(), "shell/default");
  for (std::size_t i = 1; i < capability.permissions.size(); ++i) {
    EXPECT_TRUE(capability.permissions[i].starts_with("application/allow-")) << capability.permissions[i];
  }
}

class CommandAuthority : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto built = build_command_authority();
    ASSERT_TRUE(built.ok()) << built.error();
    authority_ = new shell::CommandAuthority(std::move(built).value());
  }
  static void TearDownTestSuite() {
    delete authority_;
    authority_ = nullptr;
  }
  static shell::CommandAuthority* authority_;
};
shell::CommandAuthority* CommandAuthority::authority_ = nullptr;

TEST_F(CommandAuthority, EveryKeyHoldsTheFourGrantsInOrder) {
  const auto& grants = authority_->command_grants;
  ASSERT_EQ(grants.size(), 112u);
  const std::vector<std::string> origins = panel_capability().remote_origins;
  std::size_t total = 0;
  for (const auto& [command, list] : grants) {
    SCOPED_TRACE(command);
    ASSERT_EQ(list.size(), 4u);
    total += list.size();
    EXPECT_EQ(list[0].context.kind, GrantContext::Kind::LocalPages);
    EXPECT_FALSE(list[0].context.remote.has_value());
    for (std::size_t i = 1; i < 4; ++i) {
      EXPECT_EQ(list[i].context.kind, GrantContext::Kind::RemoteOrigin);
      ASSERT_TRUE(list[i].context.remote.has_value());
      EXPECT_EQ(list[i].context.remote->source, origins[i - 1]);
      EXPECT_EQ(list[i].context.remote->pattern->source(), origins[i - 1]);
    }
    for (const CommandGrant& grant : list) {
      EXPECT_EQ(glob_sources(grant.window_globs), (std::vector<std::string>{"main", "kevra-battle-*", "private-*"}));
      EXPECT_TRUE(grant.webview_globs.empty());
      EXPECT_FALSE(grant.scope_id.has_value());
    }
  }
  EXPECT_EQ(total, 448u);
  EXPECT_TRUE(authority_->command_denials.empty());
  EXPECT_TRUE(authority_->command_scopes.empty());
  EXPECT_TRUE(authority_->global_scopes.empty());
  EXPECT_TRUE(authority_->app_commands_checked);
  EXPECT_EQ(authority_->permission_manifests.size(), 11u);
}

// The keys are the application's 20 commands and, per group, exactly its default set.
TEST_F(CommandAuthority, KeysAreTheAppCommandsAndTheDefaultSets) {
  std::map<std::string, std::size_t> keys_per_group;
  std::size_t app_keys = 0;
  for (const auto& [command, list] : authority_->command_grants) {
    const auto& app = authority_->permission_manifests.at("application").permissions;
    if (app.contains(permission_identifier("allow-", command))) {
      ++app_keys;
      continue;
    }
    bool found = false;
    for (const auto& [key, manifest] : authority_->permission_manifests) {
      if (!key.starts_with("shell-") || !manifest.default_set) continue;
      const auto& set = manifest.default_set->permissions;
      if (std::find(set.begin(), set.end(), permission_identifier("allow-", command)) != set.end()) {
        ++keys_per_group[key];
        found = true;
      }
    }
    EXPECT_TRUE(found) << command;
  }
  EXPECT_EQ(app_keys, 20u);
  EXPECT_EQ(keys_per_group, (std::map<std::string, std::size_t>{{"shell-app", 8},
                                                                {"shell-event", 4},
                                                                {"shell-image", 5},
                                                                {"shell-menu", 22},
                                                                {"shell-path", 8},
                                                                {"shell-resource", 1},
                                                                {"shell-tray", 12},
                                                                {"shell-webview", 4},
                                                                {"shell-window", 28}}));
  // 163 built-in commands, each named once across the groups.
  std::set<std::string> builtin;
  for (const auto& group : builtin_groups()) {
    for (const auto& command : group.commands) builtin.insert(builtin_command_name(group, command));
  }
  EXPECT_EQ(builtin.size(), 163u);
}

TEST(ResolveCapability, RefusesReferencesThatNameNothing) {
  const auto manifests = build_permission_manifests();
  const char* const broken[] = {"shell", "nowhere/default", "application/allow-nothing", "application/default"};
  for (const char* reference : broken) {
    Capability capability = panel_capability();
    capability.permissions = {reference};
    auto resolved = resolve_capability(capability, manifests);
    ASSERT_FALSE(resolved.ok()) << reference;
    EXPECT_NE(resolved.error().find(reference), std::string::npos) << resolved.error();
  }
}

TEST(ResolveCapability, RefusesAPatternItCannotRead) {
  Capability capability = panel_capability();
  capability.remote_origins.push_back("https://:sub.example.test");
  auto resolved = resolve_capability(capability, build_permission_manifests());
  ASSERT_FALSE(resolved.ok());
  EXPECT_NE(resolved.error().find("https://:sub.example.test"), std::string::npos);
}

// A deny- permission lands in the denials with the capability's contexts, and outweighs a grant.
TEST(ResolveCapability, DenyPermissionsBecomeDenials) {
  Capability capability = panel_capability();
  capability.permissions.push_back("application/deny-tts-speak");
  auto resolved = resolve_capability(capability, build_permission_manifests());
  ASSERT_TRUE(resolved.ok()) << resolved.error();
  ASSERT_EQ(resolved->denials.size(), 1u);
  EXPECT_EQ(resolved->denials.at("tts_speak").size(), 4u);

  shell::CommandAuthority authority;
  authority.command_grants = std::move(resolved->grants);
  authority.command_denials = std::move(resolved->denials);
  const shell::InvokeOrigin local{true, std::nullopt};
  EXPECT_FALSE(shell::check_invoke(authority, "tts_speak", "main", "main", local).ok());
  EXPECT_TRUE(shell::check_invoke(authority, "tts_stop", "main", "main", local).ok());
}

}  // namespace
}  // namespace kevra::context
