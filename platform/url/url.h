// A URL record and parser following the WHATWG URL Standard, https://url.spec.whatwg.org/ (absolute
// parsing with an optional base). Each algorithm's implementation opens with its section link.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace kevra::url {

struct Host {
  enum class Kind { Domain, Ipv4, Ipv6, Opaque, Empty };
  Kind kind = Kind::Empty;
  std::string text;                     // Domain (ASCII, lower case) or Opaque host text
  std::uint32_t ipv4 = 0;               // Kind::Ipv4
  std::array<std::uint16_t, 8> ipv6{};  // Kind::Ipv6

  // The host serializer: a domain as is, IPv4 dotted decimal, IPv6 in brackets, compressed.
  std::string serialize() const;
  friend bool operator==(const Host&, const Host&) = default;
};

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port;  // absent for the scheme's default port
  bool has_opaque_path = false;
  std::string opaque_path;        // when has_opaque_path
  std::vector<std::string> path;  // segments otherwise
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  bool includes_credentials() const { return !username.empty() || !password.empty(); }

  // Serializations of the standard's URL API.
  std::string href() const;       // the URL serializer
  std::string origin() const;     // ASCII serialization of the origin; "null" for an opaque origin
  std::string protocol() const;   // scheme + ":"
  std::string host_text() const;  // host serialized, ":" and port when there is one; "" without host
  std::string hostname() const;   // host serialized; "" without host
  std::string port_text() const;  // decimal port or ""
  std::string pathname() const;
  std::string search() const;  // "" or "?" + query (an empty query gives "")
  std::string hash() const;    // "" or "#" + fragment (an empty fragment gives "")

  friend bool operator==(const Url&, const Url&) = default;
};

struct ParseError {
  std::string message;  // a short English reason, for logs and fatal messages
};

// The basic URL parser without a state override. `base` may be null.
Result<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

// The default port of a special scheme, or none.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// http, https, ws, wss, ftp and file: the schemes with hierarchical hosts and paths.
bool is_special_scheme(std::string_view scheme);

}  // namespace kevra::url
