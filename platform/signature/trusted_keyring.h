// The file of the keys trusted to sign installers, read only when nobody but root can have written it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.h"

namespace kevra::signature {

// The bytes of the OpenPGP keyring at `path`, when it is a regular file (the path itself not a
// symbolic link) owned by root and writable by neither its group nor others. The checks are made on
// the open file, so the bytes read are those of the file that was checked. Otherwise a short reason.
Result<std::string> read_trusted_keyring(const std::filesystem::path& path);

}  // namespace kevra::signature
