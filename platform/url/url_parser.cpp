// The basic URL parser (no state override): https://url.spec.whatwg.org/#concept-basic-url-parser
// A state machine over the bytes of valid UTF-8 text. Every decision is made on ASCII bytes; other
// bytes are only ever copied or percent-encoded, byte by byte, which is what encoding their code
// points as UTF-8 gives. The pointer counts bytes, so "code point length" is a byte length here.
//
// Each state's comment links its section; the numbers are the section's steps. Steps that only
// apply with a state override, and validation errors that do not fail, have no code and no number.
// The encoding is always UTF-8 (basic URL parser step 5, query state step 1).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/url/host_parser.h"
#include "platform/url/percent_encoding.h"
#include "platform/url/url.h"
#include "platform/url/url_chars.h"
#include "platform/url/utf8.h"

namespace kevra::url {
namespace {

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

constexpr int kEof = -1;

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view s) { return s == "." || chars::equals_ignore_case(s, "%2e"); }

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || chars::equals_ignore_case(s, ".%2e") || chars::equals_ignore_case(s, "%2e.") ||
         chars::equals_ignore_case(s, "%2e%2e");
}

// Basic URL parser steps 1.3 and 3: leading and trailing C0 controls and spaces go; tabs and
// newlines anywhere go. Invalid UTF-8 was repaired before this, so the result is valid UTF-8 again.
std::string_view clean_input(std::string_view input, std::string& storage) {
  // 1.3.
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && chars::is_c0_control_or_space(static_cast<unsigned char>(input[begin]))) ++begin;
  while (end > begin && chars::is_c0_control_or_space(static_cast<unsigned char>(input[end - 1]))) --end;
  input = input.substr(begin, end - begin);
  // 3. Fast path: without a tab or newline the input is used where it stands.
  bool has_tab_or_newline = false;
  for (char c : input) has_tab_or_newline = has_tab_or_newline || chars::is_tab_or_newline(c);
  if (!has_tab_or_newline) return input;
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input) {
    if (!chars::is_tab_or_newline(c)) cleaned += c;
  }
  storage = std::move(cleaned);
  return storage;
}

class Parser {
 public:
  Parser(std::string_view input, const Url* base) : in_(input), base_(base) {}

  Result<Url, ParseError> run();

 private:
  int at(std::ptrdiff_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < in_.size() ? static_cast<unsigned char>(in_[i]) : kEof;
  }
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(p_ + 1);
    return next < in_.size() ? in_.substr(next) : std::string_view{};
  }
  std::string_view rest_from_pointer() const {
    const auto here = static_cast<std::size_t>(p_);
    return here < in_.size() ? in_.substr(here) : std::string_view{};
  }
  // "/", "?", "#", the end, and "\" for special URLs: where an authority or a host ends.
  bool ends_authority(int c) const { return c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\'); }
  void shorten_path();
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  // Fast path for "append c to buffer": appends the bytes from the pointer on while `keep` holds (it
  // holds for the current one) and leaves the pointer on the last of them, so a run of plain bytes
  // is one step of the state machine, not one per byte.
  template <class Keep>
  void copy_run(std::string& out, Keep keep) {
    auto end = static_cast<std::size_t>(p_) + 1;
    while (end < in_.size() && keep(in_[end])) ++end;
    out.append(in_.substr(static_cast<std::size_t>(p_), end - static_cast<std::size_t>(p_)));
    p_ = static_cast<std::ptrdiff_t>(end) - 1;
  }
  bool ends_authority(char b) const { return ends_authority(static_cast<unsigned char>(b)); }
  bool ends_path_segment(char b) const { return b == '/' || b == '?' || b == '#' || (special_ && b == '\\'); }

  // "?" sets the query to the empty string and the state to query state, "#" the fragment to the
  // empty string and the state to fragment state; false for any other c.
  bool enter_query_or_fragment(int c, State& state) {
    if (c == '?') {
      url_.query.emplace();
      state = State::Query;
      return true;
    }
    if (c == '#') {
      url_.fragment.emplace();
      state = State::Fragment;
      return true;
    }
    return false;
  }

  static Err<ParseError> fail(const char* message) { return Err(ParseError{message}); }

  std::string_view in_;
  const Url* base_;
  Url url_;
  bool special_ = false;
  std::ptrdiff_t p_ = 0;
};

// Shorten a URL's path: https://url.spec.whatwg.org/#shorten-a-urls-path
// (1. holds: no caller has an opaque path.)
void Parser::shorten_path() {
  // 2.
  auto& path = url_.path;
  // 3. A file URL's lone normalized drive letter stays.
  if (url_.scheme == "file" && path.size() == 1 && chars::is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  // 4.
  if (!path.empty()) path.pop_back();
}

// Basic URL parser steps 4-10 (steps 1.3 and 3 are clean_input's).
Result<Url, ParseError> Parser::run() {
  // 4. The scheme start state. 6. buffer. 7. atSignSeen, insideBrackets, passwordTokenSeen.
  State state = State::SchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  // The port state's buffer, kept as its value (see the port state).
  std::uint32_t port_value = 0;
  bool port_seen = false;
  const auto n = static_cast<std::ptrdiff_t>(in_.size());

  // 8-9. The pointer, and the state machine: after each run, stop at the EOF code point, else
  // increase the pointer by 1.
  for (p_ = 0;; ++p_) {
    const int c = at(p_);
    switch (state) {
      // https://url.spec.whatwg.org/#scheme-start-state
      case State::SchemeStart:
        if (c != kEof && chars::is_alpha(static_cast<char>(c))) {
          // 1. An ASCII alpha, lower-cased, starts the scheme.
          buffer += chars::to_lower(static_cast<char>(c));
          state = State::Scheme;
        } else {
          // 2. Otherwise no scheme, from this code point.
          state = State::NoScheme;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#scheme-state
      case State::Scheme:
        if (c != kEof && (chars::is_alnum(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
          // 1. ASCII alphanumeric, "+", "-", ".", lower-cased.
          buffer += chars::to_lower(static_cast<char>(c));
        } else if (c == ':') {
          // 2.2. The scheme is the buffer; 2.4. the buffer empties.
          set_scheme(std::move(buffer));
          buffer.clear();
          if (url_.scheme == "file") {
            // 2.5.
            state = State::File;
          } else if (special_ && base_ != nullptr && base_->scheme == url_.scheme) {
            // 2.6.
            state = State::SpecialRelativeOrAuthority;
          } else if (special_) {
            // 2.7.
            state = State::SpecialAuthoritySlashes;
          } else if (!remaining().empty() && remaining().front() == '/') {
            // 2.8.
            state = State::PathOrAuthority;
            ++p_;
          } else {
            // 2.9. An opaque path, empty so far.
            url_.has_opaque_path = true;
            state = State::OpaquePath;
          }
        } else {
          // 3. Not a scheme after all: start over, reading the input as a relative address.
          buffer.clear();
          state = State::NoScheme;
          p_ = -1;
        }
        break;

      // https://url.spec.whatwg.org/#no-scheme-state
      case State::NoScheme:
        // 1. Without a base, or against an opaque base other than for a fragment, failure.
        if (base_ == nullptr || (base_->has_opaque_path && c != '#')) {
          return fail(base_ == nullptr ? "missing scheme" : "relative address against an opaque base");
        }
        // 2. A fragment against an opaque base: the base with a new fragment.
        if (base_->has_opaque_path && c == '#') {
          set_scheme(base_->scheme);
          url_.has_opaque_path = true;
          url_.opaque_path = base_->opaque_path;
          url_.query = base_->query;
          url_.fragment.emplace();
          state = State::Fragment;
        } else if (base_->scheme != "file") {
          // 3.
          state = State::Relative;
          --p_;
        } else {
          // 4.
          state = State::File;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#special-relative-or-authority-state
      case State::SpecialRelativeOrAuthority:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          // 1. "//": an authority follows.
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p_;
        } else {
          // 2. Otherwise relative to the base.
          state = State::Relative;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#path-or-authority-state
      case State::PathOrAuthority:
        if (c == '/') {
          // 1.
          state = State::Authority;
        } else {
          // 2.
          state = State::Path;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#relative-state
      // (1. holds: a file base goes to the file state instead.)
      case State::Relative:
        // 2.
        set_scheme(base_->scheme);
        if (c == '/' || (special_ && c == '\\')) {
          // 3-4. "/", or "\" in a special URL.
          state = State::RelativeSlash;
        } else {
          // 5.1. The base's credentials, host, port, path and query.
          copy_authority_from_base();
          url_.path = base_->path;
          url_.query = base_->query;
          // 5.2-5.3. "?" or "#".
          if (!enter_query_or_fragment(c, state) && c != kEof) {
            // 5.4. Anything else but the end: no query, the path shortened, then the path state.
            url_.query.reset();
            shorten_path();
            state = State::Path;
            --p_;
          }
        }
        break;

      // https://url.spec.whatwg.org/#relative-slash-state
      case State::RelativeSlash:
        if (special_ && (c == '/' || c == '\\')) {
          // 1.
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          // 2.
          state = State::Authority;
        } else {
          // 3. The base's credentials, host and port, then the path state.
          copy_authority_from_base();
          state = State::Path;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#special-authority-slashes-state
      case State::SpecialAuthoritySlashes:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          // 1.
          ++p_;
        } else {
          // 2.
          --p_;
        }
        state = State::SpecialAuthorityIgnoreSlashes;
        break;

      // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
      case State::SpecialAuthorityIgnoreSlashes:
        // 1. The first code point that is neither "/" nor "\" starts the authority; 2. the
        // slashes before it are skipped.
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#authority-state
      case State::Authority:
        if (c == '@') {
          // 1. "@": the buffer so far is the credentials. 1.2. A second "@" is kept as "%40".
          if (at_sign_seen) buffer.insert(0, "%40");
          // 1.3.
          at_sign_seen = true;
          // 1.4. The first ":" (while no password token was seen) ends the user name; the rest,
          // UTF-8 percent-encoded with the userinfo set, goes to the password.
          std::size_t start = 0;
          if (!password_token_seen) {
            const std::size_t colon = buffer.find(':');
            const std::string_view user =
                std::string_view(buffer).substr(0, colon == std::string::npos ? buffer.size() : colon);
            percent_encode_append(url_.username, user, EncodeSet::Userinfo);
            if (colon == std::string::npos) {
              start = buffer.size();
            } else {
              password_token_seen = true;
              start = colon + 1;
            }
          }
          percent_encode_append(url_.password, std::string_view(buffer).substr(start), EncodeSet::Userinfo);
          // 1.5.
          buffer.clear();
        } else if (ends_authority(c)) {
          // 2.1. Credentials without a host fail.
          if (at_sign_seen && buffer.empty()) return fail("credentials without a host");
          // 2.2. Back to the start of the host, which the host state reads again.
          p_ -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          // 3. (fast path: the whole run up to the next "@" or end of the authority)
          copy_run(buffer, [this](char b) { return b != '@' && !ends_authority(b); });
        }
        break;

      // https://url.spec.whatwg.org/#host-state
      case State::Host:
        if (c == ':' && !inside_brackets) {
          // 2. ":" outside brackets ends the host: 2.1. it must not be empty; 2.3-2.4. host
          // parsing; 2.5. then the port.
          if (buffer.empty()) return fail("missing host");
          auto host = parse_host(buffer, !special_);
          if (!host) return Err(std::move(host).error());
          url_.host = std::move(host).value();
          buffer.clear();
          state = State::Port;
        } else if (ends_authority(c)) {
          // 3. The end of the authority ends the host: 3.1. a special URL's must not be empty;
          // 3.3-3.4. host parsing; 3.5. then the path start.
          --p_;
          if (special_ && buffer.empty()) return fail("missing host");
          auto host = parse_host(buffer, !special_);
          if (!host) return Err(std::move(host).error());
          url_.host = std::move(host).value();
          buffer.clear();
          state = State::PathStart;
        } else if (c == '[' || c == ']' || c == ':') {
          // 4.1-4.3.
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        } else {
          // 4.3. (fast path: the whole run of bytes that change nothing of the above)
          copy_run(buffer, [this](char b) { return b != '[' && b != ']' && b != ':' && !ends_authority(b); });
        }
        break;

      // https://url.spec.whatwg.org/#port-state
      case State::Port:
        if (c != kEof && chars::is_digit(static_cast<char>(c))) {
          // 1. A digit. The buffer is kept as its value: port_seen says it is not empty.
          port_value = port_value * 10 + static_cast<std::uint32_t>(c - '0');
          // 2.1.2, checked as each digit arrives: digits only ever make it larger, so stop before
          // it could overflow (the input fails either way).
          if (port_value > 65535) return fail("port out of range");
          port_seen = true;
        } else if (ends_authority(c)) {
          // 2.1. A port, unless it is the scheme's default port (2.1.3).
          if (port_seen) {
            const auto port = static_cast<std::uint16_t>(port_value);
            if (default_port(url_.scheme) == port) {
              url_.port.reset();
            } else {
              url_.port = port;
            }
          }
          // 2.3.
          state = State::PathStart;
          --p_;
        } else {
          // 3.
          return fail("invalid port");
        }
        break;

      // https://url.spec.whatwg.org/#file-state
      case State::File:
        // 1-2.
        set_scheme("file");
        url_.host.emplace();
        if (c == '/' || c == '\\') {
          // 3.
          state = State::FileSlash;
        } else if (base_ != nullptr && base_->scheme == "file") {
          // 4.1. The base's host, path and query.
          url_.host = base_->host;
          url_.path = base_->path;
          url_.query = base_->query;
          // 4.2-4.3. "?" or "#".
          if (!enter_query_or_fragment(c, state) && c != kEof) {
            // 4.4.1. No query.
            url_.query.reset();
            if (!chars::starts_with_windows_drive_letter(rest_from_pointer())) {
              // 4.4.2.
              shorten_path();
            } else {
              // 4.4.3. A drive letter replaces the base's path.
              url_.path.clear();
            }
            // 4.4.4.
            state = State::Path;
            --p_;
          }
        } else {
          // 5.
          state = State::Path;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#file-slash-state
      case State::FileSlash:
        if (c == '/' || c == '\\') {
          // 1.
          state = State::FileHost;
        } else {
          // 2.1. Against a file base: its host (2.1.1), and its drive letter unless the input
          // starts with one (2.1.2).
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            if (!chars::starts_with_windows_drive_letter(rest_from_pointer()) && !base_->path.empty() &&
                chars::is_normalized_windows_drive_letter(base_->path[0])) {
              url_.path.push_back(base_->path[0]);
            }
          }
          // 2.2.
          state = State::Path;
          --p_;
        }
        break;

      // https://url.spec.whatwg.org/#file-host-state
      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          // 1. The end of the host.
          --p_;
          if (chars::is_windows_drive_letter(buffer)) {
            // 1.1. A drive letter where the host would be: it is the first path segment instead,
            // and the path state goes on from the buffer as it stands.
            state = State::Path;
          } else if (buffer.empty()) {
            // 1.2. The empty host.
            url_.host.emplace();
            state = State::PathStart;
          } else {
            // 1.3.1-1.3.2. Host parsing; 1.3.3. "localhost" is the empty host; 1.3.4, 1.3.6.
            auto host = parse_host(buffer, false);
            if (!host) return Err(std::move(host).error());
            if (host->kind == Host::Kind::Domain && host->text == "localhost") host.value() = Host{};
            url_.host = std::move(host).value();
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          // 2. (fast path: the whole run up to the end of the host)
          copy_run(buffer, [](char b) { return b != '/' && b != '\\' && b != '?' && b != '#'; });
        }
        break;

      // https://url.spec.whatwg.org/#path-start-state
      case State::PathStart:
        if (special_) {
          // 1.2-1.3. A special URL's path, its leading "/" or "\" skipped.
          state = State::Path;
          if (c != '/' && c != '\\') --p_;
        } else if (!enter_query_or_fragment(c, state) && c != kEof) {
          // 2-3. "?" or "#"; 4. anything else but the end: the path, its leading "/" skipped.
          state = State::Path;
          if (c != '/') --p_;
        }
        break;

      // https://url.spec.whatwg.org/#path-state
      case State::Path:
        if (c == kEof || ends_path_segment(static_cast<char>(c))) {
          // 1. The end of a segment.
          const bool slash = c == '/' || (special_ && c == '\\');
          if (is_double_dot_segment(buffer)) {
            // 1.2. "..": shorten the path (1.2.1), and keep an empty last segment at the end (1.2.2).
            shorten_path();
            if (!slash) url_.path.emplace_back();
          } else if (is_single_dot_segment(buffer)) {
            // 1.3. ".": an empty last segment at the end.
            if (!slash) url_.path.emplace_back();
          } else {
            // 1.4.1. A file URL's first segment that is a drive letter is normalized ("C|" to "C:").
            if (url_.scheme == "file" && url_.path.empty() && chars::is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            // 1.4.2.
            url_.path.push_back(std::move(buffer));
          }
          // 1.5.
          buffer.clear();
          // 1.6-1.7. "?" or "#".
          enter_query_or_fragment(c, state);
        } else {
          // 2.3. UTF-8 percent-encode with the path set.
          if (in_encode_set(static_cast<char>(c), EncodeSet::Path)) {
            percent_encode_append(buffer, static_cast<char>(c), EncodeSet::Path);
          } else {
            // (fast path: the whole run of bytes outside the set up to the end of the segment)
            copy_run(buffer, [this](char b) { return !ends_path_segment(b) && !in_encode_set(b, EncodeSet::Path); });
          }
        }
        break;

      // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state (the opaque path state)
      case State::OpaquePath:
        // 1-2. "?" or "#".
        if (enter_query_or_fragment(c, state)) break;
        if (c == ' ') {
          // 3. A space before a query or fragment would be lost to trimming on a reparse.
          const int next = at(p_ + 1);
          url_.opaque_path += (next == '?' || next == '#') ? "%20" : " ";
        } else if (c != kEof) {
          // 4.3. UTF-8 percent-encode with the C0 control set.
          percent_encode_append(url_.opaque_path, static_cast<char>(c), EncodeSet::C0Control);
        }
        break;

      // https://url.spec.whatwg.org/#query-state
      case State::Query:
        if (c == '#' || c == kEof) {
          // 2.1-2.2. Percent-encode the buffer with the special-query set (special URL) or the
          // query set and append it to the query; 2.3. the buffer empties; 2.4. "#".
          percent_encode_append(*url_.query, buffer, special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
          buffer.clear();
          if (c == '#') enter_query_or_fragment(c, state);
        } else {
          // 3.3. (fast path: the whole run up to "#")
          copy_run(buffer, [](char b) { return b != '#'; });
        }
        break;

      // https://url.spec.whatwg.org/#fragment-state
      case State::Fragment:
        // 1.3. UTF-8 percent-encode with the fragment set.
        if (c != kEof) {
          if (in_encode_set(static_cast<char>(c), EncodeSet::Fragment)) {
            percent_encode_append(*url_.fragment, static_cast<char>(c), EncodeSet::Fragment);
          } else {
            // (fast path: the whole run of bytes outside the set)
            copy_run(*url_.fragment, [](char b) { return !in_encode_set(b, EncodeSet::Fragment); });
          }
        }
        break;
    }
    if (p_ >= n) break;
  }
  // 10.
  return std::move(url_);
}

}  // namespace

// The input of the basic URL parser is a scalar value string: the bytes are UTF-8 decoded first.
// Basic URL parser step 1.1 is the Parser's new Url; steps 1.3 and 3 are clean_input.
Result<Url, ParseError> parse(std::string_view input, const Url* base) {
  std::string repaired;
  if (repair_utf8(input, repaired)) input = repaired;
  std::string cleaned;
  input = clean_input(input, cleaned);
  return Parser(input, base).run();
}

}  // namespace kevra::url
