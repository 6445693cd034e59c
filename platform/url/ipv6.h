// IPv6 addresses in a URL host (between the brackets), with an embedded IPv4 tail.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kevra::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// The IPv6 parser (input without the brackets); none on failure.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

// Lower-case hex pieces, the first longest run of two or more zero pieces written as "::".
// Without brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace kevra::url
