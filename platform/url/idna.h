// Domain to ASCII: UTS #46 processing of a host name through ICU, as URL parsing needs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kevra::url {

// The lenient form used by the URL parser: non-transitional, with the bidi and joiner checks,
// without the STD3 rules, hyphen checks or DNS length limits. `domain` is UTF-8 (invalid bytes
// count as U+FFFD). None when the name is not a valid domain (UTS #46 rule V4 included, which ICU
// 72 does not check: no label may decode to one beginning with "xn--"), is empty, or maps to a
// forbidden domain code point.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace kevra::url
