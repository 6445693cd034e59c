// The sign-out stamp: "signed-out-at" in the vault directory, the Unix milliseconds of the last shared
// sign-out on this machine. It only grows; watchers in every shell compare it with what they saw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kevra::shared_signin {

// The longest stamp file that is read as a stamp: room for any 64-bit value (20 characters) with
// white space around it. A longer file is malformed, and no more of it than this is read.
inline constexpr std::size_t kMaxStampFileBytes = 64;

// The stored stamp; 0 for a missing, unreadable or malformed file (one longer than
// kMaxStampFileBytes included).
std::int64_t read_signed_out_at(const std::filesystem::path& dir);

// The stamp a text stands for: a signed 64-bit decimal with an optional sign, Unicode white space
// around it allowed; 0 for anything else.
std::int64_t parse_signed_out_at(std::string_view text);

// Writes the stamp as decimal text (no newline), creating or truncating the file; failures are ignored.
void write_signed_out_at(const std::filesystem::path& dir, std::int64_t stamp);

}  // namespace kevra::shared_signin
