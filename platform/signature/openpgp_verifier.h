// Checks a detached OpenPGP signature against trusted keys alone, with GPGME, in a private GnuPG home
// made for the one check and removed after it: the user's own keyring is never read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/signature/file_range.h"

namespace kevra::signature {

// The signed bytes: the `ranges` of the open file `fd` one after another, or `text` when no
// descriptor is given (fd -1).
struct SignedBytes {
  int fd = -1;
  std::vector<FileRange> ranges;
  std::string_view text;
};

// Succeeds when `signature` (binary or armored, one or more signature packets, each over a binary
// document) holds at least one good signature over exactly `bytes`, made by a key of `keyring` (an OpenPGP keyring's
// bytes) or one of its signing subkeys, neither of them expired or revoked, and no bad signature. Otherwise fails with
// a short reason: "no trusted signature", "bad signature", "signing key expired", "signing key revoked", "signature is
// not over binary data", "malformed signature", or the engine's own trouble.
Status verify_detached_signature(std::string_view keyring, std::string_view signature, const SignedBytes& bytes);

}  // namespace kevra::signature
