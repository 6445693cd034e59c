#include "context/command_authority.h"

namespace kevra::context {

// Until the grants land the authority admits nothing; the manifests are already the real ones.
Result<shell::CommandGrantTable, std::string> build_command_grants() { return shell::CommandGrantTable{}; }

Result<shell::CommandAuthority, std::string> build_command_authority() {
  shell::CommandAuthority authority;
  authority.permission_manifests = build_permission_manifests();
  authority.app_commands_checked = true;
  return authority;
}

}  // namespace kevra::context
