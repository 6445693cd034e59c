#include "platform/os/installer_signature.h"

namespace kevra::os {

// Placeholder until the OpenPGP back end lands: nothing passes, so nothing unchecked is started.
Status check_installer_signature(int, std::string_view) {
  return Err("installer signature check failed: no trusted signature");
}

}  // namespace kevra::os
