// Builds the command authority of the application context: permission manifests and command grants.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/shell/acl.h"

namespace kevra::context {

// A capability as written: which windows and page origins get which permissions. Permissions are
// named by reference ("manifest/identifier", see command_catalog.h); a default set stands for
// every permission it lists.
struct Capability {
  std::vector<std::string> windows;         // label globs, in order
  std::vector<std::string> webviews;        // label globs, in order
  bool local_pages = false;                 // pages the shell serves from its embedded assets
  std::vector<std::string> remote_origins;  // URL patterns, in order
  std::vector<std::string> permissions;     // references
};

// The program's one capability: windows "main", "kevra-battle-*", "private-*"; local pages and the
// three https origins of the service; the shell's core default set and every application command.
Capability panel_capability();

// The eleven permission manifests, by key.
std::map<std::string, shell::PermissionManifest> build_permission_manifests();
// The grants and denials of `capability`, resolved against `manifests`: for each command one grant
// for local pages, then one for each remote origin, in order. Fails on a reference that names
// nothing, or on a glob or pattern that does not compile.
struct ResolvedCapability {
  shell::CommandGrantTable grants;
  shell::CommandGrantTable denials;
};

Result<ResolvedCapability, std::string> resolve_capability(
    const Capability& capability, const std::map<std::string, shell::PermissionManifest>& manifests);

// The grants (and the empty denials) of the program's one capability, resolved against the built
// manifests; fails only on a glob or pattern that does not compile (a defect of the built-in data).
Result<ResolvedCapability, std::string> build_command_grants(
    const std::map<std::string, shell::PermissionManifest>& manifests);

// Manifests, grants, empty denials and scope tables, app commands checked.
Result<shell::CommandAuthority, std::string> build_command_authority();

}  // namespace kevra::context
