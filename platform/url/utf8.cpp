#include "platform/url/utf8.h"

#include "platform/text/unicode.h"

namespace kevra::url {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The character at `pos`: ASCII without a call, the rest through the shared decoder, which takes
// each maximal ill-formed subsequence as one invalid character.
text::DecodedChar char_at(std::string_view s, std::size_t pos) {
  if (static_cast<unsigned char>(s[pos]) < 0x80) return {static_cast<char32_t>(s[pos]), 1, true};
  return text::decode_utf8_at(s, pos);
}

}  // namespace

// UTF-8 decode without BOM (https://encoding.spec.whatwg.org/#utf-8-decode-without-bom), written back
// as UTF-8: what the URL parser's input is, a scalar value string, made from bytes.
bool repair_utf8(std::string_view input, std::string& out) {
  // Fast path: valid input is its own decoding; nothing is copied.
  std::size_t pos = 0;
  while (pos < input.size()) {
    const text::DecodedChar d = char_at(input, pos);
    if (!d.valid) break;
    pos += d.length;
  }
  if (pos == input.size()) return false;

  out.assign(input.substr(0, pos));
  while (pos < input.size()) {
    const text::DecodedChar d = char_at(input, pos);
    if (d.valid) {
      out.append(input.substr(pos, d.length));
    } else {
      out.append(kReplacement);
    }
    pos += d.length;
  }
  return true;
}

}  // namespace kevra::url
