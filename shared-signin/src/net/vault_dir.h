// Where the vault of the shared sign-in lives: one directory per user, found alike by every shell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/base/result.h"

namespace kevra::shared_signin {

// "KEVRA_SIGNIN_DIR" when set and not empty; otherwise "kevra-signin-" and the hash of HOME as eight
// hex digits, inside XDG_RUNTIME_DIR (or the temporary directory). Never fails, creates nothing.
std::filesystem::path vault_dir();

// The low 32 bits of the 64-bit FNV-1a hash of `bytes`.
std::uint32_t vault_name_hash(std::string_view bytes);

// Creates the vault directory (mode 0700) with its missing parents, and checks that it is a real
// directory of this user: a symbolic link or someone else's directory is refused, never followed.
Status ensure_vault_dir(const std::filesystem::path& dir);

}  // namespace kevra::shared_signin
