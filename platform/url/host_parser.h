// The host parser: bracketed IPv6, opaque hosts of non-special URLs, domains (through domain to
// ASCII) and IPv4 addresses.
#pragma once

#include <string_view>

#include "platform/base/result.h"
#include "platform/url/url.h"

namespace kevra::url {

// `opaque` is true for the host of a non-special URL, whose host is kept as written (percent-encoded).
Result<Host, ParseError> parse_host(std::string_view input, bool opaque);

}  // namespace kevra::url
