// The shell's command authority: permission manifests, resolved command grants, and the invoke check
// that holds every command call of a page to them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/text/label_glob.h"
#include "platform/url/url.h"
#include "platform/url/url_pattern.h"

namespace kevra::shell {

struct Permission {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::string> description;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint32_t> permission_version;
  bool has_scope = false;  // no permission of ours carries scope values
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;  // identifiers, in order
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  bool has_global_scope_schema = false;
};

struct OriginPattern {
  std::string source;
  std::shared_ptr<const url::UrlPattern> pattern;
};

struct GrantContext {
  enum class Kind { LocalPages, RemoteOrigin };
  Kind kind = Kind::LocalPages;
  std::optional<OriginPattern> remote;  // set for RemoteOrigin
};

struct CommandGrant {
  GrantContext context;
  std::vector<text::LabelGlob> window_globs;
  std::vector<text::LabelGlob> webview_globs;
  std::optional<std::uint64_t> scope_id;
};

using CommandGrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct CommandAuthority {
  std::map<std::string, PermissionManifest> permission_manifests;
  CommandGrantTable command_grants;
  CommandGrantTable command_denials;
  std::map<std::uint64_t, std::string> command_scopes;  // empty in this program
  std::map<std::string, std::string> global_scopes;     // empty in this program
  bool app_commands_checked = true;
};

// Where the calling page came from: a page we serve from the embedded assets, or a remote address.
struct InvokeOrigin {
  bool local = false;
  std::optional<url::Url> address;  // set when remote
};

// The grants that admit the call, or the refusal text "Command {} not allowed by ACL" (the name as
// invoked). A denial of the command whose context matches the origin refuses first; then a grant
// applies when its context matches the origin and one of its web-view globs matches the web view's
// label or one of its window globs the window's. Every command is checked, the application's own
// included (the program's authority always has app_commands_checked set), and a name that no grant
// covers is refused like any other.
Result<std::vector<const CommandGrant*>, std::string> check_invoke(const CommandAuthority& authority,
                                                                   std::string_view command,
                                                                   std::string_view webview_label,
                                                                   std::string_view window_label,
                                                                   const InvokeOrigin& origin);

}  // namespace kevra::shell
