// Builds the command authority of the application context: permission manifests and command grants.
#pragma once

#include <map>
#include <string>

#include "platform/base/result.h"
#include "platform/shell/acl.h"

namespace kevra::context {

// The eleven permission manifests, by key.
std::map<std::string, shell::PermissionManifest> build_permission_manifests();
// The resolved grants of the program's one capability; fails only on a glob or pattern that does
// not compile (a defect of the built-in data).
Result<shell::CommandGrantTable, std::string> build_command_grants();
// Manifests, grants, empty denials and scope tables, app commands checked.
Result<shell::CommandAuthority, std::string> build_command_authority();

}  // namespace kevra::context
