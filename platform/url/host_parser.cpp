#include "platform/url/host_parser.h"

#include "platform/url/idna.h"
#include "platform/url/ipv4.h"
#include "platform/url/ipv6.h"
#include "platform/url/percent_encoding.h"
#include "platform/url/url_chars.h"

namespace kevra::url {
namespace {

// Opaque-host parsing: https://url.spec.whatwg.org/#concept-opaque-host-parser
// Steps 2 and 3 report validation errors only; they change nothing and are not checked here.
Result<Host, ParseError> parse_opaque_host(std::string_view input) {
  // 1. A forbidden host code point fails.
  for (char c : input) {
    if (chars::is_forbidden_host_code_point(c)) return Err(ParseError{"forbidden host code point"});
  }
  // 4. UTF-8 percent-encode with the C0 control percent-encode set (the empty host stays empty).
  Host host;
  host.kind = input.empty() ? Host::Kind::Empty : Host::Kind::Opaque;
  host.text = percent_encode(input, EncodeSet::C0Control);
  return host;
}

}  // namespace

// Host parsing: https://url.spec.whatwg.org/#concept-host-parser
Result<Host, ParseError> parse_host(std::string_view input, bool opaque) {
  // 1. Input starting with "[" is an IPv6 address.
  if (!input.empty() && input.front() == '[') {
    // 1.1. It must end with "]".
    if (input.size() < 2 || input.back() != ']') return Err(ParseError{"unclosed IPv6 address"});
    // 1.2. IPv6 parsing of what is between the brackets.
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return Err(ParseError{"invalid IPv6 address"});
    Host host;
    host.kind = Host::Kind::Ipv6;
    host.ipv6 = *address;
    return host;
  }
  // 2. A host of a URL that is not special is an opaque host.
  if (opaque) return parse_opaque_host(input);

  // 3. Input is not empty: the host state refuses an empty host of a special URL and the file host
  //    state never parses one.
  // 4. Percent-decode; the UTF-8 decode without BOM (invalid bytes to U+FFFD) is domain_to_ascii's.
  const std::string domain = percent_decode(input);
  // 5-6. Domain to ASCII with beStrict false; failure fails.
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return Err(ParseError{"invalid domain"});
  // 7. A domain that ends in a number is an IPv4 address, or fails.
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return Err(ParseError{"invalid IPv4 address"});
    Host host;
    host.kind = Host::Kind::Ipv4;
    host.ipv4 = *address;
    return host;
  }
  // 8. Otherwise the host is the ASCII domain.
  Host host;
  host.kind = Host::Kind::Domain;
  host.text = std::move(*ascii);
  return host;
}

}  // namespace kevra::url
