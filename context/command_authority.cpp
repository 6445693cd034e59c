/*
 * Builds the manifests first, because the grants are resolved against them; a failed resolution
 * returns its error instead of an authority with manifests but no grants.
 */
#include "context/command_authority.h"

namespace kevra::context {

Result<shell::CommandAuthority, std::string> build_command_authority() {
  shell::CommandAuthority authority;
  authority.permission_manifests = build_permission_manifests();
  auto resolved = build_command_grants(authority.permission_manifests);
  if (!resolved) return Err(std::move(resolved).error());
  authority.command_grants = std::move(resolved.value().grants);
  authority.command_denials = std::move(resolved.value().denials);
  authority.app_commands_checked = true;
  return authority;
}

}  // namespace kevra::context
