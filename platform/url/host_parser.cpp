#include "platform/url/host_parser.h"

#include "platform/url/idna.h"
#include "platform/url/ipv4.h"
#include "platform/url/ipv6.h"
#include "platform/url/percent_encoding.h"
#include "platform/url/url_chars.h"

namespace kevra::url {
namespace {

Result<Host, ParseError> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (chars::is_forbidden_host_code_point(c)) return Err(ParseError{"forbidden host code point"});
  }
  Host host;
  host.kind = input.empty() ? Host::Kind::Empty : Host::Kind::Opaque;
  host.text = percent_encode(input, EncodeSet::C0Control);
  return host;
}

}  // namespace

Result<Host, ParseError> parse_host(std::string_view input, bool opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return Err(ParseError{"unclosed IPv6 address"});
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return Err(ParseError{"invalid IPv6 address"});
    Host host;
    host.kind = Host::Kind::Ipv6;
    host.ipv6 = *address;
    return host;
  }
  if (opaque) return parse_opaque_host(input);

  const std::string domain = percent_decode(input);
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return Err(ParseError{"invalid domain"});
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return Err(ParseError{"invalid IPv4 address"});
    Host host;
    host.kind = Host::Kind::Ipv4;
    host.ipv4 = *address;
    return host;
  }
  Host host;
  host.kind = Host::Kind::Domain;
  host.text = std::move(*ascii);
  return host;
}

}  // namespace kevra::url
