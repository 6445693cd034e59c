#include <string>

#include "context/command_authority.h"
#include "context/command_catalog.h"
#include "kevra/build_config.h"

namespace kevra::context {

Capability panel_capability() {
  Capability capability;
  capability.windows = {"main", "kevra-battle-*", "private-*"};
  capability.local_pages = true;
  capability.remote_origins = {
      std::string("https://") + build_config::kAppHost,
      std::string("https://") + build_config::kSiblingHost,
      std::string("https://*.") + build_config::kServiceDomain,
  };
  capability.permissions.push_back(permission_reference(kCoreManifestKey, kDefaultSetIdentifier));
  for (const std::string_view command : application_commands()) {
    capability.permissions.push_back(
        permission_reference(kApplicationManifestKey, permission_identifier(kAllowPrefix, command)));
  }
  return capability;
}

}  // namespace kevra::context
