/*
 * Checks the permission manifests that build_permission_manifests derives from the command
 * catalog. The fixture builds the whole map, and the tests look at it from several sides: its
 * keys, the application commands, the order of the core default set, the size of each group, and a
 * rule that holds for every permission. The counts and names are written out here, so adding or
 * removing a command means updating these tables as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/command_authority.h"
#include "context/command_catalog.h"

namespace kevra::context {
namespace {

using shell::PermissionManifest;

// Each test gets a new fixture object and so its own freshly built map, which the tests can only
// read.
class PermissionManifests : public ::testing::Test {
 protected:
  const std::map<std::string, PermissionManifest> manifests = build_permission_manifests();
};

TEST_F(PermissionManifests, ElevenManifestsUnderOurKeys) {
  std::vector<std::string> keys;
  // A std::map is walked in key order, so the expected list is sorted and does not show the order
  // in which manifests were added.
  for (const auto& [key, manifest] : manifests) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"application", "shell", "shell-app", "shell-event", "shell-image", "shell-menu",
                                      "shell-path", "shell-resource", "shell-tray", "shell-webview", "shell-window"}));
}

TEST_F(PermissionManifests, ApplicationManifestAllowsAndDeniesEachCommand) {
  const PermissionManifest& app = manifests.at("application");
  EXPECT_FALSE(app.default_set.has_value());
  EXPECT_TRUE(app.permission_sets.empty());
  // Two permissions for each of the 20 commands below, one that allows it and one that denies it.
  ASSERT_EQ(app.permissions.size(), 40u);
  const std::vector<std::string> commands = {"kevra_app_ready",
                                             "kevra_gate_open",
                                             "kevra_gate_show",
                                             "kevra_open_app_window",
                                             "kevra_open_window",
                                             "kevra_signin_forget",
                                             "kevra_signin_forget_here",
                                             "kevra_signin_mint",
                                             "kevra_signin_share",
                                             "kevra_signin_state",
                                             "kevra_update_begin",
                                             "kevra_update_chunk",
                                             "kevra_update_install",
                                             "kevra_window_ctl",
                                             "tts_available",
                                             "tts_speak",
                                             "tts_stop",
                                             "velk_devtools",
                                             "velk_private_window",
                                             "velk_set_options"};
  for (const std::string& command : commands) {
    std::string dashed = command;
    // Identifiers use hyphens where commands use underscores: kevra_app_ready becomes
    // allow-kevra-app-ready and deny-kevra-app-ready, while the command stored inside keeps its
    // underscores.
    for (char& c : dashed) c = c == '_' ? '-' : c;
    // A missing identifier makes at() throw, which fails the test at once instead of adding an
    // empty entry.
    const auto& allow = app.permissions.at("allow-" + dashed);
    EXPECT_EQ(allow.allowed_commands, std::vector<std::string>{command});
    EXPECT_TRUE(allow.denied_commands.empty());
    const auto& deny = app.permissions.at("deny-" + dashed);
    EXPECT_EQ(deny.denied_commands, std::vector<std::string>{command});
    EXPECT_TRUE(deny.allowed_commands.empty());
  }
  // Written out in full as a check on the loop, which computes its identifiers by the same
  // replacement for every command.
  EXPECT_EQ(app.permissions.at("allow-kevra-signin-forget-here").allowed_commands.front(), "kevra_signin_forget_here");
}

TEST_F(PermissionManifests, CoreDefaultSetListsTheGroupsInOrder) {
  const PermissionManifest& core = manifests.at("shell");
  EXPECT_TRUE(core.permissions.empty());
  EXPECT_TRUE(core.permission_sets.empty());
  ASSERT_TRUE(core.default_set.has_value());
  // Vector equality compares position by position, so moving a group fails here even if the set of
  // names is unchanged. Each entry names another manifest and its default set, and the core
  // manifest has no permissions of its own.
  EXPECT_EQ(core.default_set->permissions,
            (std::vector<std::string>{"shell-path/default", "shell-event/default", "shell-window/default",
                                      "shell-webview/default", "shell-app/default", "shell-image/default",
                                      "shell-resource/default", "shell-menu/default", "shell-tray/default"}));
}

TEST_F(PermissionManifests, GroupCountsAndDefaultSets) {
  // Expected sizes for one manifest. Except for the application manifest, permissions counts the
  // allow and the deny entries together, so shell-resource with its single command has 2.
  struct GroupCase {
    const char* key;
    std::size_t permissions;
    std::size_t default_set;
    std::vector<std::string> default_head;  // the set's first entries, in order
  };
  const GroupCase groups[] = {
      {"shell-app",
       30,
       8,
       {"allow-shell-app-version", "allow-shell-app-name", "allow-shell-app-shell-version",
        "allow-shell-app-identifier", "allow-shell-app-bundle-type", "allow-shell-app-register-listener",
        "allow-shell-app-remove-listener", "allow-shell-app-supports-multiple-windows"}},
      {"shell-event", 8, 4, {"allow-shell-event-listen", "allow-shell-event-unlisten"}},
      {"shell-image", 10, 5, {"allow-shell-image-new"}},
      {"shell-menu", 44, 22, {"allow-shell-menu-new", "allow-shell-menu-append"}},
      {"shell-path", 16, 8, {"allow-shell-path-resolve-directory"}},
      {"shell-resource", 2, 1, {"allow-shell-resource-close"}},
      {"shell-tray", 24, 12, {"allow-shell-tray-new"}},
      {"shell-webview",
       36,
       4,
       {"allow-shell-webview-list-all", "allow-shell-webview-position", "allow-shell-webview-size",
        "allow-shell-webview-internal-toggle-devtools"}},
      {"shell-window", 156, 28, {"allow-shell-window-list-all", "allow-shell-window-scale-factor"}},
  };
  // Starts with the application's 40. The nine groups add 30 + 8 + 10 + 44 + 16 + 2 + 24 + 36 +
  // 156 = 326, which gives the 366 checked at the end. The core manifest adds nothing because it
  // holds only a default set.
  std::size_t total = manifests.at("application").permissions.size();
  for (const auto& group : groups) {
    SCOPED_TRACE(group.key);
    const PermissionManifest& manifest = manifests.at(group.key);
    total += manifest.permissions.size();
    EXPECT_EQ(manifest.permissions.size(), group.permissions);
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    EXPECT_TRUE(manifest.permission_sets.empty());
    const auto& entries = manifest.default_set->permissions;
    // Has to stop the test on a mismatch: std::equal below is given no end for entries and would
    // read past a list shorter than default_head.
    ASSERT_EQ(entries.size(), group.default_set);
    EXPECT_TRUE(std::equal(group.default_head.begin(), group.default_head.end(), entries.begin()));
    for (const std::string& entry : entries) {
      // An entry of a group's default set must be a permission of the same manifest, and it may
      // only allow, never deny.
      ASSERT_TRUE(manifest.permissions.contains(entry)) << entry;
      EXPECT_TRUE(entry.starts_with("allow-")) << entry;
    }
  }
  EXPECT_EQ(total, 366u);
  // The heads cover only the start of each list, so this pins the other end of the longest one.
  EXPECT_EQ(manifests.at("shell-window").default_set->permissions.back(),
            "allow-shell-window-internal-toggle-maximize");
}

// Every permission of every manifest: one command, named by its identifier, nothing else set.
TEST_F(PermissionManifests, EveryPermissionCoversOneCommandAndNothingElse) {
  for (const auto& [key, manifest] : manifests) {
    EXPECT_FALSE(manifest.has_global_scope_schema) << key;
    for (const auto& [identifier, permission] : manifest.permissions) {
      SCOPED_TRACE(identifier);
      EXPECT_EQ(permission.identifier, identifier);
      EXPECT_FALSE(permission.description || permission.platforms || permission.permission_version ||
                   permission.has_scope);
      // An identifier without the allow- prefix is treated as a deny. One with neither prefix
      // would still fail, because the identifier rebuilt below starts with deny-.
      const bool allow = identifier.starts_with("allow-");
      const auto& commands = allow ? permission.allowed_commands : permission.denied_commands;
      const auto& others = allow ? permission.denied_commands : permission.allowed_commands;
      // Exactly one command is needed before front() is used below.
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_TRUE(others.empty());
      // Rebuilds the identifier from the stored command, so a permission filed under another
      // command's name is caught.
      EXPECT_EQ(permission_identifier(allow ? "allow-" : "deny-", commands.front()), identifier);
      // A hyphen in a command would blur the mapping, since a_b and a-b would both give the
      // identifier part a-b.
      EXPECT_EQ(commands.front().find('-'), std::string::npos);
      // Permissions come in pairs: for each allow there must be a deny for the same command in the
      // same manifest, and the reverse.
      EXPECT_TRUE(manifest.permissions.contains(permission_identifier(allow ? "deny-" : "allow-", commands.front())));
    }
  }
}

}  // namespace
}  // namespace kevra::context
