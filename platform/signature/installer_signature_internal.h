// The signature check with the trusted keyring's path given, so tests can point it elsewhere; the
// public check passes the build's fixed path.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/result.h"

namespace kevra::signature {

Status check_installer_signature_with_keyring(int fd, std::string_view file_name,
                                              const std::filesystem::path& keyring_path);

}  // namespace kevra::signature
