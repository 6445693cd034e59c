// IPv4 addresses in a URL host: every number form (decimal, octal, hex, fewer than four parts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kevra::url {

// Whether the last label of an ASCII domain is a number, which makes the whole host an IPv4 address.
bool ends_in_a_number(std::string_view domain);

// The IPv4 parser; none on failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

// Dotted decimal.
std::string serialize_ipv4(std::uint32_t address);

}  // namespace kevra::url
