/*
 * Parses a version from the outside in: build metadata is cut off at the first plus, then the
 * pre-release at the first dash, and what remains must be three numbers. parse_semver passes each
 * part to check_identifiers or parse_number and stops at the first failure, whose message names
 * the part.
 */
#include "platform/text/semver.h"

#include <limits>

#include "platform/text/ascii.h"

namespace kevra::text {

namespace {

using ascii::is_digit;

bool is_identifier_char(char c) { return ascii::is_alnum(c) || c == '-'; }
// True for an empty string as well, so callers test the length first.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A numeric identifier: digits, no leading zero unless it is "0", fitting 64 bits.
Result<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view what) {
  if (part.empty() || !all_digits(part)) return Err(std::string(what) + " is not a number");
  if (part.size() > 1 && part[0] == '0') return Err(std::string(what) + " has a leading zero");
  std::uint64_t value = 0;
  for (char c : part) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently: after
    // 1844674407370955161 a digit 5 still fits, giving the 64-bit maximum, while a 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return Err(std::string(what) + " is too large");
    }
    value = value * 10 + digit;
  }
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; pre-release numbers take no leading zero.
Status check_identifiers(std::string_view list, bool numeric_leading_zero_allowed, std::string_view what) {
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = list.find('.', start);
    // Without a further dot the count is npos, which takes the rest of the list. After a trailing
    // dot `start` equals the size, which substr accepts, and the empty identifier is refused
    // below.
    const std::string_view id = list.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (id.empty()) return Err(std::string(what) + " has an empty identifier");
    for (char c : id) {
      if (!is_identifier_char(c)) return Err(std::string(what) + " has an invalid character");
    }
    // Refuses "01" but lets "0" and "01a" through, the latter not being a number.
    if (!numeric_leading_zero_allowed && id.size() > 1 && id[0] == '0' && all_digits(id)) {
      return Err(std::string(what) + " has a number with a leading zero");
    }
    if (dot == std::string_view::npos) return ok_status();
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer, std::string> parse_semver(std::string_view text) {
  SemVer version;
  std::string_view rest = text;

  // The plus must be handled before the dash, because build metadata may contain dashes:
  // "1.0.0+a-b" has no pre-release.
  const std::size_t plus = rest.find('+');
  if (plus != std::string_view::npos) {
    const std::string_view build = rest.substr(plus + 1);
    if (auto checked = check_identifiers(build, true, "build metadata"); !checked) {
      return Err(checked.error());
    }
    version.build_metadata = std::string(build);
    rest = rest.substr(0, plus);
  }
  const std::size_t dash = rest.find('-');
  if (dash != std::string_view::npos) {
    const std::string_view pre = rest.substr(dash + 1);
    if (auto checked = check_identifiers(pre, false, "pre-release"); !checked) return Err(checked.error());
    version.pre_release = std::string(pre);
    rest = rest.substr(0, dash);
  }

  std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
  const char* const names[] = {"major version", "minor version", "patch version"};
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? rest.find('.') : std::string_view::npos;
    if (i < 2 && dot == std::string_view::npos) return Err(std::string("version has no ") + names[i + 1]);
    auto number = parse_number(rest.substr(0, dot), names[i]);
    if (!number) return Err(std::move(number).error());
    *fields[i] = *number;
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  return version;
}

}  // namespace kevra::text
