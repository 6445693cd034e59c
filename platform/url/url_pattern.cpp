// Supported syntax, a subset of the URL Pattern Standard's constructor string
// (https://urlpattern.spec.whatwg.org/#constructor-string-parsing). Not an algorithm of the URL
// Standard: the pattern is compiled to the parts below and matched against a parsed address.
//
//   scheme "://" ["*."] hostname [":" port] [pathname] ["?" search] ["#" hash]
//
// - scheme: a literal scheme name;
// - "*." before the hostname: one or more labels in front of it;
// - hostname: a literal host name, canonicalized by the URL parser (lower case, IDNA);
// - port: literal digits; without one the port is the empty port, which only an address on the
//   scheme's default port has (the parser drops an explicit default port on both sides);
// - pathname, search, hash: literal text in which "*" matches any run; a component that is absent
//   or empty (or a pathname of "/") becomes the wildcard "*";
// - user name and password are not written and match anything, as the standard does.
//
// Named groups (":name"), regular-expression groups, "{...}" groups, modifiers, escapes, user
// information and bracketed IPv6 hosts are refused at compile time: a pattern we cannot read
// exactly must never turn into a match that differs from what its author wrote.
#include "platform/url/url_pattern.h"

#include <algorithm>

#include "platform/url/url_chars.h"

namespace kevra::url {
namespace {

using chars::is_alnum;
using chars::is_alpha;
using chars::is_digit;

Err<std::string> refuse(std::string_view pattern, std::string_view reason) {
  return Err("URL pattern \"" + std::string(pattern) + "\": " + std::string(reason));
}

bool valid_scheme(std::string_view scheme) {
  if (scheme.empty() || !is_alpha(scheme.front())) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char c) { return is_alnum(c) || c == '-' || c == '.'; });
}

// Host name characters the parser may canonicalize but that mean nothing to the pattern syntax;
// non-ASCII bytes are left to the parser's IDNA processing.
bool valid_hostname_char(char c) {
  return is_alnum(c) || c == '-' || c == '.' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Literal characters that the URL parser leaves as they are in a path, query or fragment and that
// the pattern syntax gives no meaning, plus the "*" wildcard.
bool valid_component_char(char c) {
  static constexpr std::string_view kMarks = "-._~!$&,;=@/*";
  return is_alnum(c) || kMarks.find(c) != std::string_view::npos;
}

// The parser removes "." and ".." segments from every address, so a pattern holding one could
// never match what it seems to say.
bool has_dot_segment(std::string_view path) {
  std::string_view::size_type start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

Result<std::optional<text::LabelGlob>, std::string> compile_component(std::string_view pattern, std::string_view text,
                                                                      std::string_view name) {
  if (text.empty() || text == "*") return std::optional<text::LabelGlob>{};
  if (!std::all_of(text.begin(), text.end(), valid_component_char)) {
    return refuse(pattern, "unsupported syntax in the " + std::string(name));
  }
  auto glob = text::LabelGlob::compile(text);
  if (!glob) return Err(std::move(glob).error());
  return std::optional<text::LabelGlob>(std::move(glob).value());
}

bool glob_allows(const std::optional<text::LabelGlob>& glob, std::string_view text) {
  return !glob || glob->matches(text);
}

}  // namespace

Result<UrlPattern, std::string> UrlPattern::compile(std::string_view pattern) {
  UrlPattern compiled;
  compiled.source_ = std::string(pattern);

  const auto colon = pattern.find(':');
  if (colon == std::string_view::npos || !valid_scheme(pattern.substr(0, colon))) {
    return refuse(pattern, "expected a literal scheme");
  }
  const auto scheme = pattern.substr(0, colon);
  auto rest = pattern.substr(colon + 1);
  if (!rest.starts_with("//")) return refuse(pattern, "expected \"//\" and a host after the scheme");
  rest.remove_prefix(2);

  const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  auto authority = rest.substr(0, authority_end);
  rest.remove_prefix(authority_end);
  if (authority.find('@') != std::string_view::npos) {
    return refuse(pattern, "user information is not supported");
  }
  if (authority.starts_with("*.")) {
    compiled.any_subdomain_ = true;
    authority.remove_prefix(2);
  }
  const auto port_colon = authority.find(':');
  const auto hostname = authority.substr(0, port_colon);
  if (hostname.empty() || !std::all_of(hostname.begin(), hostname.end(), valid_hostname_char)) {
    return refuse(pattern, "expected a literal host name");
  }
  if (port_colon != std::string_view::npos) {
    const auto port = authority.substr(port_colon + 1);
    if (port.empty() || !std::all_of(port.begin(), port.end(), is_digit)) {
      return refuse(pattern, "expected literal port digits");
    }
  }

  // The URL parser canonicalizes scheme, host and port exactly as it does for the addresses the
  // pattern is matched against.
  auto parsed = parse(std::string(scheme) + "://" + std::string(authority));
  if (!parsed) return refuse(pattern, parsed.error().message);
  const Url& origin = parsed.value();
  if (!origin.host || origin.host->kind == Host::Kind::Empty) return refuse(pattern, "expected a host");
  if (compiled.any_subdomain_ && origin.host->kind != Host::Kind::Domain) {
    return refuse(pattern, "\"*.\" needs a domain after it");
  }
  compiled.scheme_ = origin.scheme;
  compiled.hostname_ = origin.hostname();
  compiled.port_ = origin.port;

  const auto hash_at = std::min(rest.find('#'), rest.size());
  const auto search_at = std::min(rest.substr(0, hash_at).find('?'), hash_at);
  const auto path = rest.substr(0, search_at);
  const auto search = search_at < hash_at ? rest.substr(search_at + 1, hash_at - search_at - 1) : std::string_view{};
  const auto hash = hash_at < rest.size() ? rest.substr(hash_at + 1) : std::string_view{};
  if (has_dot_segment(path)) return refuse(pattern, "\".\" and \"..\" path segments never match");

  auto pathname = compile_component(pattern, path == "/" ? std::string_view{} : path, "pathname");
  if (!pathname) return Err(std::move(pathname).error());
  auto query = compile_component(pattern, search, "search");
  if (!query) return Err(std::move(query).error());
  auto fragment = compile_component(pattern, hash, "hash");
  if (!fragment) return Err(std::move(fragment).error());
  compiled.pathname_ = std::move(pathname).value();
  compiled.search_ = std::move(query).value();
  compiled.hash_ = std::move(fragment).value();
  return compiled;
}

bool UrlPattern::host_matches(const Url& address) const {
  if (!address.host) return false;
  const Host& host = *address.host;
  const bool textual = host.kind == Host::Kind::Domain || host.kind == Host::Kind::Opaque;
  if (!any_subdomain_) return textual ? host.text == hostname_ : host.serialize() == hostname_;
  if (host.kind != Host::Kind::Domain) return false;
  // One or more non-empty labels, then "." and the domain.
  const std::string_view name = host.text;
  if (name.size() < hostname_.size() + 2 || !name.ends_with(hostname_)) return false;
  const auto labels = name.substr(0, name.size() - hostname_.size());
  return labels.back() == '.' && labels.front() != '.' && labels.find("..") == std::string_view::npos;
}

bool UrlPattern::matches(const Url& address) const {
  if (address.scheme != scheme_ || address.port != port_ || !host_matches(address)) return false;
  if (pathname_ && !pathname_->matches(address.pathname())) return false;
  return glob_allows(search_, address.query ? std::string_view(*address.query) : std::string_view{}) &&
         glob_allows(hash_, address.fragment ? std::string_view(*address.fragment) : std::string_view{});
}

}  // namespace kevra::url
