// The code-signature check of a downloaded installer, before it is started. One interface, one back
// end per platform: OpenPGP signatures of ".deb" and ".AppImage" files on Linux (Authenticode on
// Windows stands beside it).
#pragma once

#include <string_view>

#include "platform/base/result.h"

namespace kevra::signature {

// Checks the installer file open for reading at `fd` (read from offset 0 with pread; the descriptor's
// offset is left alone), whose file name is `file_name` (its ending, in any letter case, says the
// kind). Succeeds only when a trusted signature covers the file; otherwise the error text
// "installer signature check failed: " followed by the reason.
Status check_installer_signature(int fd, std::string_view file_name);

}  // namespace kevra::signature
