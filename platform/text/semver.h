// Semantic versions (major.minor.patch, optional "-pre-release" and "+build" parts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace kevra::text {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;     // "" when absent
  std::string build_metadata;  // "" when absent
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Rejects malformed text (leading zeros, empty identifiers, missing parts, stray characters).
Result<SemVer, std::string> parse_semver(std::string_view text);

}  // namespace kevra::text
