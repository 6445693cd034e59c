// The two signed installer formats of Linux, each checked against the trusted keys' bytes. Reasons
// come back without the failure text's prefix.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/result.h"

namespace kevra::signature {

// A Debian package with a debsigs origin signature: its ar members are exactly "debian-binary",
// "control.tar*", "data.tar*" and "_gpgorigin", in that order, and "_gpgorigin" is a detached
// signature over the three others' contents one after another.
Status check_deb_signature(int fd, std::uint64_t length, std::string_view keyring);

// An AppImage: the ELF section ".sha256_sig" holds an armored detached signature over the lower-case
// hexadecimal SHA-256 of the whole file, read with ".sha256_sig" and ".sig_key" as zero bytes. The key
// in ".sig_key" is ignored: only `keyring` counts.
Status check_appimage_signature(int fd, std::uint64_t length, std::string_view keyring);

}  // namespace kevra::signature
