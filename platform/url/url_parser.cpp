// The basic URL parser (no state override): a state machine over the bytes of valid UTF-8 text.
// Every decision is made on ASCII bytes; other bytes are only ever copied or percent-encoded, byte
// by byte, which is what encoding their code points as UTF-8 gives.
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

bool is_single_dot_segment(std::string_view s) {
  return s == "." || chars::equals_ignore_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || chars::equals_ignore_case(s, ".%2e") || chars::equals_ignore_case(s, "%2e.") ||
         chars::equals_ignore_case(s, "%2e%2e");
}

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go. Invalid UTF-8 was
// repaired before this, so the result is valid UTF-8 again.
std::string_view clean_input(std::string_view input, std::string& storage) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && chars::is_c0_control_or_space(static_cast<unsigned char>(input[begin]))) ++begin;
  while (end > begin && chars::is_c0_control_or_space(static_cast<unsigned char>(input[end - 1]))) --end;
  input = input.substr(begin, end - begin);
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
  bool ends_authority(int c) const {
    return c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
  }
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

  // Appends the bytes from the pointer on while `keep` holds (it holds for the current one) and
  // leaves the pointer on the last of them: a run of plain bytes is one step, not one per byte.
  template <class Keep>
  void copy_run(std::string& out, Keep keep) {
    auto end = static_cast<std::size_t>(p_) + 1;
    while (end < in_.size() && keep(in_[end])) ++end;
    out.append(in_.substr(static_cast<std::size_t>(p_), end - static_cast<std::size_t>(p_)));
    p_ = static_cast<std::ptrdiff_t>(end) - 1;
  }
  bool ends_authority(char b) const { return ends_authority(static_cast<unsigned char>(b)); }
  bool ends_path_segment(char b) const {
    return b == '/' || b == '?' || b == '#' || (special_ && b == '\\');
  }

  // "?" starts the query and "#" the fragment (both empty so far); false for any other c.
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

void Parser::shorten_path() {
  auto& path = url_.path;
  if (url_.scheme == "file" && path.size() == 1 && chars::is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  if (!path.empty()) path.pop_back();
}

Result<Url, ParseError> Parser::run() {
  State state = State::SchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  std::uint32_t port_value = 0;
  bool port_seen = false;
  const auto n = static_cast<std::ptrdiff_t>(in_.size());

  for (p_ = 0;; ++p_) {
    const int c = at(p_);
    switch (state) {
      case State::SchemeStart:
        if (c != kEof && chars::is_alpha(static_cast<char>(c))) {
          buffer += chars::to_lower(static_cast<char>(c));
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p_;
        }
        break;

      case State::Scheme:
        if (c != kEof && (chars::is_alnum(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
          buffer += chars::to_lower(static_cast<char>(c));
        } else if (c == ':') {
          set_scheme(std::move(buffer));
          buffer.clear();
          if (url_.scheme == "file") {
            state = State::File;
          } else if (special_ && base_ != nullptr && base_->scheme == url_.scheme) {
            state = State::SpecialRelativeOrAuthority;
          } else if (special_) {
            state = State::SpecialAuthoritySlashes;
          } else if (!remaining().empty() && remaining().front() == '/') {
            state = State::PathOrAuthority;
            ++p_;
          } else {
            url_.has_opaque_path = true;
            state = State::OpaquePath;
          }
        } else {
          // Not a scheme after all: start over, reading the input as a relative address.
          buffer.clear();
          state = State::NoScheme;
          p_ = -1;
        }
        break;

      case State::NoScheme:
        if (base_ == nullptr || (base_->has_opaque_path && c != '#')) {
          return fail(base_ == nullptr ? "missing scheme" : "relative address against an opaque base");
        }
        if (base_->has_opaque_path && c == '#') {
          set_scheme(base_->scheme);
          url_.has_opaque_path = true;
          url_.opaque_path = base_->opaque_path;
          url_.query = base_->query;
          url_.fragment.emplace();
          state = State::Fragment;
        } else if (base_->scheme != "file") {
          state = State::Relative;
          --p_;
        } else {
          state = State::File;
          --p_;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p_;
        } else {
          state = State::Relative;
          --p_;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --p_;
        }
        break;

      case State::Relative:
        set_scheme(base_->scheme);
        if (c == '/' || (special_ && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          copy_authority_from_base();
          url_.path = base_->path;
          url_.query = base_->query;
          if (!enter_query_or_fragment(c, state) && c != kEof) {
            url_.query.reset();
            shorten_path();
            state = State::Path;
            --p_;
          }
        }
        break;

      case State::RelativeSlash:
        if (special_ && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          copy_authority_from_base();
          state = State::Path;
          --p_;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          ++p_;
        } else {
          --p_;
        }
        state = State::SpecialAuthorityIgnoreSlashes;
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p_;
        }
        break;

      case State::Authority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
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
          buffer.clear();
        } else if (ends_authority(c)) {
          if (at_sign_seen && buffer.empty()) return fail("credentials without a host");
          p_ -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          copy_run(buffer, [this](char b) { return b != '@' && !ends_authority(b); });
        }
        break;

      case State::Host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return fail("missing host");
          auto host = parse_host(buffer, !special_);
          if (!host) return Err(std::move(host).error());
          url_.host = std::move(host).value();
          buffer.clear();
          state = State::Port;
        } else if (ends_authority(c)) {
          --p_;
          if (special_ && buffer.empty()) return fail("missing host");
          auto host = parse_host(buffer, !special_);
          if (!host) return Err(std::move(host).error());
          url_.host = std::move(host).value();
          buffer.clear();
          state = State::PathStart;
        } else if (c == '[' || c == ']' || c == ':') {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        } else {
          copy_run(buffer, [this](char b) {
            return b != '[' && b != ']' && b != ':' && !ends_authority(b);
          });
        }
        break;

      case State::Port:
        if (c != kEof && chars::is_digit(static_cast<char>(c))) {
          port_value = port_value * 10 + static_cast<std::uint32_t>(c - '0');
          // Digits only ever make it larger: stop before it could overflow.
          if (port_value > 65535) return fail("port out of range");
          port_seen = true;
        } else if (ends_authority(c)) {
          if (port_seen) {
            const auto port = static_cast<std::uint16_t>(port_value);
            if (default_port(url_.scheme) == port) {
              url_.port.reset();
            } else {
              url_.port = port;
            }
          }
          state = State::PathStart;
          --p_;
        } else {
          return fail("invalid port");
        }
        break;

      case State::File:
        set_scheme("file");
        url_.host.emplace();
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base_ != nullptr && base_->scheme == "file") {
          url_.host = base_->host;
          url_.path = base_->path;
          url_.query = base_->query;
          if (!enter_query_or_fragment(c, state) && c != kEof) {
            url_.query.reset();
            if (!chars::starts_with_windows_drive_letter(rest_from_pointer())) {
              shorten_path();
            } else {
              url_.path.clear();
            }
            state = State::Path;
            --p_;
          }
        } else {
          state = State::Path;
          --p_;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            if (!chars::starts_with_windows_drive_letter(rest_from_pointer()) && !base_->path.empty() &&
                chars::is_normalized_windows_drive_letter(base_->path[0])) {
              url_.path.push_back(base_->path[0]);
            }
          }
          state = State::Path;
          --p_;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p_;
          if (chars::is_windows_drive_letter(buffer)) {
            // A drive letter where the host would be: it is the first path segment instead, and
            // the path state goes on from the buffer as it stands.
            state = State::Path;
          } else if (buffer.empty()) {
            url_.host.emplace();
            state = State::PathStart;
          } else {
            auto host = parse_host(buffer, false);
            if (!host) return Err(std::move(host).error());
            if (host->kind == Host::Kind::Domain && host->text == "localhost") host.value() = Host{};
            url_.host = std::move(host).value();
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          copy_run(buffer, [](char b) { return b != '/' && b != '\\' && b != '?' && b != '#'; });
        }
        break;

      case State::PathStart:
        if (special_) {
          state = State::Path;
          if (c != '/' && c != '\\') --p_;
        } else if (!enter_query_or_fragment(c, state) && c != kEof) {
          state = State::Path;
          if (c != '/') --p_;
        }
        break;

      case State::Path:
        if (c == kEof || ends_path_segment(static_cast<char>(c))) {
          const bool slash = c == '/' || (special_ && c == '\\');
          if (is_double_dot_segment(buffer)) {
            shorten_path();
            if (!slash) url_.path.emplace_back();
          } else if (is_single_dot_segment(buffer)) {
            if (!slash) url_.path.emplace_back();
          } else {
            if (url_.scheme == "file" && url_.path.empty() && chars::is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url_.path.push_back(std::move(buffer));
          }
          buffer.clear();
          enter_query_or_fragment(c, state);
        } else {
          if (in_encode_set(static_cast<char>(c), EncodeSet::Path)) {
            percent_encode_append(buffer, static_cast<char>(c), EncodeSet::Path);
          } else {
            copy_run(buffer, [this](char b) {
              return !ends_path_segment(b) && !in_encode_set(b, EncodeSet::Path);
            });
          }
        }
        break;

      case State::OpaquePath:
        if (enter_query_or_fragment(c, state)) break;
        if (c == ' ') {
          // A space before a query or fragment would be lost to trimming on a reparse.
          const int next = at(p_ + 1);
          url_.opaque_path += (next == '?' || next == '#') ? "%20" : " ";
        } else if (c != kEof) {
          percent_encode_append(url_.opaque_path, static_cast<char>(c), EncodeSet::C0Control);
        }
        break;

      case State::Query:
        if (c == '#' || c == kEof) {
          percent_encode_append(*url_.query, buffer, special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
          buffer.clear();
          if (c == '#') enter_query_or_fragment(c, state);
        } else {
          copy_run(buffer, [](char b) { return b != '#'; });
        }
        break;

      case State::Fragment:
        if (c != kEof) {
          if (in_encode_set(static_cast<char>(c), EncodeSet::Fragment)) {
            percent_encode_append(*url_.fragment, static_cast<char>(c), EncodeSet::Fragment);
          } else {
            copy_run(*url_.fragment, [](char b) { return !in_encode_set(b, EncodeSet::Fragment); });
          }
        }
        break;
    }
    if (p_ >= n) break;
  }
  return std::move(url_);
}

}  // namespace

Result<Url, ParseError> parse(std::string_view input, const Url* base) {
  std::string repaired;
  if (repair_utf8(input, repaired)) input = repaired;
  std::string cleaned;
  input = clean_input(input, cleaned);
  return Parser(input, base).run();
}

}  // namespace kevra::url
