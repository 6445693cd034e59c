/*
 * Turns a capability into two tables, one of grants and one of denials, keyed by command name.
 * First each permission reference is followed through nested sets down to single permissions,
 * whose commands gather in two sorted sets. Then each gathered command gets its own list of
 * grants, built from the capability's windows, webviews and origins. The first error at any step
 * ends the work and is returned, so a caller never sees a partial table.
 */
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "context/command_authority.h"
#include "context/command_catalog.h"

namespace kevra::context {
namespace {

using Manifests = std::map<std::string, shell::PermissionManifest>;

// The built-in sets nest two deep (core set, group sets); anything deeper is a cycle in the data.
constexpr int kMaxSetNesting = 8;

// Being sets, these absorb duplicates: a command reached through two references still gets one
// table entry. A command may stand in both, and then it lands in both tables; nothing here weighs
// one against the other.
struct Reach {
  std::set<std::string> allowed;
  std::set<std::string> denied;
};

// Adds to `reach` whatever `reference` leads to, calling itself for each entry of a set. The depth
// limit is what ends a cycle: a set that lists itself is visited at depths 0 to 8 and fails at 9.
// On failure `reach` may already hold some commands, so the caller must discard it.
Status collect(const Manifests& manifests, std::string_view reference, Reach& reach, int depth) {
  if (depth > kMaxSetNesting) return Err("permission sets nest too deep at " + std::string(reference));
  const auto separator = reference.find(kReferenceSeparator);
  if (separator == std::string_view::npos) {
    return Err("permission reference without a manifest: " + std::string(reference));
  }
  // Splits at the first separator: "shell-window/default" gives the key "shell-window" and the
  // identifier "default".
  const std::string key(reference.substr(0, separator));
  const std::string identifier(reference.substr(separator + 1));
  const auto manifest = manifests.find(key);
  if (manifest == manifests.end()) return Err("unknown permission manifest in " + std::string(reference));

  const shell::PermissionSet* set = nullptr;
  // Sets are looked up before permissions, the default set first, so a permission sharing its
  // identifier with a set of the same manifest could not be reached.
  if (manifest->second.default_set && manifest->second.default_set->identifier == identifier) {
    set = &*manifest->second.default_set;
  } else if (const auto named = manifest->second.permission_sets.find(identifier);
             named != manifest->second.permission_sets.end()) {
    set = &named->second;
  }
  if (set) {
    // A set's entries name permissions of its own manifest unless they name another one.
    for (const std::string& entry : set->permissions) {
      // Inside "shell-window", an entry "allow-x" becomes "shell-window/allow-x", while
      // "shell-path/default" is followed as written.
      const std::string child =
          entry.find(kReferenceSeparator) == std::string::npos ? permission_reference(key, entry) : entry;
      if (auto status = collect(manifests, child, reach, depth + 1); !status) return status;
    }
    return ok_status();
  }

  const auto permission = manifest->second.permissions.find(identifier);
  if (permission == manifest->second.permissions.end()) {
    return Err("unknown permission " + std::string(reference));
  }
  reach.allowed.insert(permission->second.allowed_commands.begin(), permission->second.allowed_commands.end());
  reach.denied.insert(permission->second.denied_commands.begin(), permission->second.denied_commands.end());
  return ok_status();
}

// Keeps the order of the sources and stops at the first one that does not compile; an empty list
// gives an empty list of globs.
Result<std::vector<text::LabelGlob>, std::string> compile_globs(const std::vector<std::string>& sources) {
  std::vector<text::LabelGlob> globs;
  globs.reserve(sources.size());
  for (const std::string& source : sources) {
    auto glob = text::LabelGlob::compile(source);
    if (!glob) return Err(std::move(glob).error());
    globs.push_back(std::move(glob).value());
  }
  return globs;
}

Result<shell::CommandGrant, std::string> make_grant(const Capability& capability, shell::GrantContext context) {
  auto windows = compile_globs(capability.windows);
  if (!windows) return Err(std::move(windows).error());
  auto webviews = compile_globs(capability.webviews);
  if (!webviews) return Err(std::move(webviews).error());
  shell::CommandGrant grant;
  grant.context = std::move(context);
  grant.window_globs = std::move(windows).value();
  grant.webview_globs = std::move(webviews).value();
  return grant;
}

// The capability's grants for one command: local pages first, then each remote origin in order,
// every grant with its own compiled globs and pattern.
Result<std::vector<shell::CommandGrant>, std::string> make_grants(const Capability& capability) {
  std::vector<shell::CommandGrant> grants;
  // Room for the remote origins and the local grant: three origins and local pages make four
  // grants.
  grants.reserve(capability.remote_origins.size() + 1);
  if (capability.local_pages) {
    auto grant = make_grant(capability, shell::GrantContext{shell::GrantContext::Kind::LocalPages, {}});
    if (!grant) return Err(std::move(grant).error());
    grants.push_back(std::move(grant).value());
  }
  for (const std::string& origin : capability.remote_origins) {
    auto pattern = url::UrlPattern::compile(origin);
    if (!pattern) return Err(std::move(pattern).error());
    shell::GrantContext context{
        shell::GrantContext::Kind::RemoteOrigin,
        shell::OriginPattern{origin, std::make_shared<const url::UrlPattern>(std::move(pattern).value())}};
    auto grant = make_grant(capability, std::move(context));
    if (!grant) return Err(std::move(grant).error());
    grants.push_back(std::move(grant).value());
  }
  return grants;
}

// Grants are compiled afresh for each command, so no two entries share them. With no commands the
// table is empty and no glob or pattern is compiled, so a bad one goes unreported.
Result<shell::CommandGrantTable, std::string> table_for(const Capability& capability,
                                                        const std::set<std::string>& commands) {
  shell::CommandGrantTable table;
  for (const std::string& command : commands) {
    auto grants = make_grants(capability);
    if (!grants) return Err(std::move(grants).error());
    table.emplace(command, std::move(grants).value());
  }
  return table;
}

}  // namespace

// All references are gathered before any grant is made, so both tables see the complete sets and
// overlapping references cost no repeated compiling.
Result<ResolvedCapability, std::string> resolve_capability(const Capability& capability, const Manifests& manifests) {
  Reach reach;
  for (const std::string& reference : capability.permissions) {
    if (auto status = collect(manifests, reference, reach, 0); !status) return Err(status.error());
  }
  auto grants = table_for(capability, reach.allowed);
  if (!grants) return Err(std::move(grants).error());
  auto denials = table_for(capability, reach.denied);
  if (!denials) return Err(std::move(denials).error());
  return ResolvedCapability{std::move(grants).value(), std::move(denials).value()};
}

Result<ResolvedCapability, std::string> build_command_grants(const Manifests& manifests) {
  return resolve_capability(panel_capability(), manifests);
}

}  // namespace kevra::context
