#include "platform/url/percent_encoding.h"

#include <array>
#include <cstdint>

#include "platform/url/url_chars.h"

namespace kevra::url {
namespace {

// The percent-encode sets: https://url.spec.whatwg.org/#percent-encoded-bytes
// One bit per set for every byte below 0x7F (bytes above 0x7E are in every set). The fragment set
// and the query set each add a few characters to the C0 control set; special-query, path, userinfo
// and component each grow out of the query set in turn ("'" is in special-query only):
//   C0 control          https://url.spec.whatwg.org/#c0-control-percent-encode-set
//   fragment            https://url.spec.whatwg.org/#fragment-percent-encode-set
//   query               https://url.spec.whatwg.org/#query-percent-encode-set
//   special-query       https://url.spec.whatwg.org/#special-query-percent-encode-set
//   path                https://url.spec.whatwg.org/#path-percent-encode-set
//   userinfo            https://url.spec.whatwg.org/#userinfo-percent-encode-set
//   component           https://url.spec.whatwg.org/#component-percent-encode-set
enum Bit : std::uint8_t {
  kC0 = 1 << 0,
  kFragment = 1 << 1,
  kQuery = 1 << 2,
  kSpecialQuery = 1 << 3,
  kPath = 1 << 4,
  kUserinfo = 1 << 5,
  kComponent = 1 << 6,
};

constexpr std::array<std::uint8_t, 128> build_table() {
  std::array<std::uint8_t, 128> t{};
  auto add = [&t](std::string_view chars, std::uint8_t bits) {
    for (char c : chars) t[static_cast<unsigned char>(c)] |= bits;
  };
  constexpr std::uint8_t from_query = kQuery | kSpecialQuery | kPath | kUserinfo | kComponent;
  constexpr std::uint8_t from_path = kPath | kUserinfo | kComponent;
  constexpr std::uint8_t from_userinfo = kUserinfo | kComponent;
  for (int c = 0; c < 0x20; ++c) t[c] = 0x7F;  // C0 controls: every set
  add(" \"<>", kFragment | from_query);
  add("`", kFragment | from_path);
  add("#", from_query);
  add("'", kSpecialQuery);
  add("?^{}", from_path);
  add("/:;=@[\\]|", from_userinfo);
  add("$%&+,", kComponent);
  return t;
}

constexpr std::array<std::uint8_t, 128> kTable = build_table();

constexpr std::uint8_t bit_of(EncodeSet set) {
  switch (set) {
    case EncodeSet::C0Control: return kC0;
    case EncodeSet::Fragment: return kFragment;
    case EncodeSet::Query: return kQuery;
    case EncodeSet::SpecialQuery: return kSpecialQuery;
    case EncodeSet::Path: return kPath;
    case EncodeSet::Userinfo: return kUserinfo;
    case EncodeSet::Component: return kComponent;
  }
  return kComponent;
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(char byte, EncodeSet set) {
  const auto b = static_cast<unsigned char>(byte);
  return b > 0x7E || (kTable[b] & bit_of(set)) != 0;
}

// One byte of percent-encode after encoding with UTF-8, steps 5.3.2-5.3.5:
// https://url.spec.whatwg.org/#string-percent-encode-after-encoding
// A byte in the set is percent-encoded (https://url.spec.whatwg.org/#percent-encode): "%" and two
// upper-case hex digits; any other byte is appended as its code point. The input is UTF-8 already,
// so the encoder of steps 1-5.2 is the identity and never reports an error (5.4).
void percent_encode_append(std::string& out, char byte, EncodeSet set) {
  const auto b = static_cast<unsigned char>(byte);
  if (in_encode_set(byte, set)) {
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  } else {
    out += byte;
  }
}

// UTF-8 percent-encode: https://url.spec.whatwg.org/#string-utf-8-percent-encode
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set) {
  // Fast path: runs of bytes outside the set are copied whole.
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = i;
    while (j < bytes.size() && !in_encode_set(bytes[j], set)) ++j;
    out.append(bytes.substr(i, j - i));
    if (j < bytes.size()) percent_encode_append(out, bytes[j++], set);
    i = j;
  }
}

std::string percent_encode(std::string_view bytes, EncodeSet set) {
  std::string out;
  out.reserve(bytes.size());
  percent_encode_append(out, bytes, set);
  return out;
}

// Percent-decode a byte sequence: https://url.spec.whatwg.org/#percent-decode
// (a string is percent-decoded as its UTF-8 bytes: https://url.spec.whatwg.org/#string-percent-decode)
std::string percent_decode(std::string_view input) {
  // Fast path: without "%" the output is the input.
  if (input.find('%') == std::string_view::npos) return std::string(input);
  // 1. output.
  std::string out;
  out.reserve(input.size());
  // 2. Each byte:
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && chars::is_hex(input[i + 1]) && chars::is_hex(input[i + 2])) {
      // 2.3. "%" and two hex digits: the byte they name, and skip them.
      out += static_cast<char>(chars::hex_value(input[i + 1]) * 16 + chars::hex_value(input[i + 2]));
      i += 2;
    } else {
      // 2.1-2.2. Any other byte, and a "%" without two hex digits, as it is.
      out += input[i];
    }
  }
  // 3.
  return out;
}

}  // namespace kevra::url
