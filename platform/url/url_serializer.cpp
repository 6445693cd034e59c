// The URL and host serializers and the component texts of the URL API.
#include <string>

#include "platform/url/ipv4.h"
#include "platform/url/ipv6.h"
#include "platform/url/url.h"

namespace kevra::url {

// The special schemes and their default ports: https://url.spec.whatwg.org/#special-scheme
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// The host serializer: https://url.spec.whatwg.org/#concept-host-serializer
std::string Host::serialize() const {
  switch (kind) {
    case Kind::Ipv4:  // 1.
      return serialize_ipv4(ipv4);
    case Kind::Ipv6:  // 2.
      return "[" + serialize_ipv6(ipv6) + "]";
    case Kind::Domain:  // 3. A domain, opaque host or empty host as it is.
    case Kind::Opaque: return text;
    case Kind::Empty: break;
  }
  return {};
}

bool is_special_scheme(std::string_view name) {
  return name == "http" || name == "https" || name == "ws" || name == "wss" || name == "ftp" || name == "file";
}

bool Url::is_special() const { return is_special_scheme(scheme); }

// The URL serializer (exclude fragment false): https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::href() const {
  // 1. The scheme and ":".
  std::string out = scheme;
  out += ':';
  // 2. With a host: "//", the credentials and "@" (2.2), the host (2.3), ":" and the port (2.4).
  if (host) {
    out += "//";
    if (includes_credentials()) {
      out += username;
      if (!password.empty()) {
        out += ':';
        out += password;
      }
      out += '@';
    }
    out += host->serialize();
    if (port) {
      out += ':';
      out += std::to_string(*port);
    }
  } else if (!has_opaque_path && path.size() > 1 && path[0].empty()) {
    // 3. Without "/." the path "//x" would read back as a host.
    out += "/.";
  }
  // 4. The path.
  out += pathname();
  // 5. "?" and the query.
  if (query) {
    out += '?';
    out += *query;
  }
  // 6. "#" and the fragment.
  if (fragment) {
    out += '#';
    out += *fragment;
  }
  // 7.
  return out;
}

// The URL API getters: https://url.spec.whatwg.org/#urlutils-members
std::string Url::protocol() const { return scheme + ":"; }

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host_text() const {
  if (!host) return {};
  std::string out = host->serialize();
  if (port) {
    out += ':';
    out += std::to_string(*port);
  }
  return out;
}

std::string Url::hostname() const { return host ? host->serialize() : std::string(); }

std::string Url::port_text() const { return port ? std::to_string(*port) : std::string(); }

// URL path serializing (https://url.spec.whatwg.org/#url-path-serializer), which is also the
// pathname getter (https://url.spec.whatwg.org/#dom-url-pathname).
std::string Url::pathname() const {
  // 1. An opaque path as it is.
  if (has_opaque_path) return opaque_path;
  // 2-4. "/" before each segment.
  std::string out;
  for (const auto& segment : path) {
    out += '/';
    out += segment;
  }
  return out;
}

// https://url.spec.whatwg.org/#dom-url-search and https://url.spec.whatwg.org/#dom-url-hash
std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

}  // namespace kevra::url
