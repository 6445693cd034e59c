#include "context/command_authority.h"

namespace kevra::context {

// Placeholder until the permissions and grants land: an authority that admits nothing.
std::map<std::string, shell::PermissionManifest> build_permission_manifests() { return {}; }
Result<shell::CommandGrantTable, std::string> build_command_grants() { return shell::CommandGrantTable{}; }
Result<shell::CommandAuthority, std::string> build_command_authority() {
  shell::CommandAuthority authority;
  authority.app_commands_checked = true;
  return authority;
}

}  // namespace kevra::context
