/*
 * Walks UTF-8 text one code point at a time with ICU's macros to validate, measure or trim it,
 * without allocating.
 */
#include "shared-signin/src/net/utf8_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace kevra::shared_signin {

std::optional<std::size_t> utf16_length(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::size_t units = 0;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
    // One unit up to U+FFFF, two above: "a" followed by U+1F600 is 5 bytes and 3 units.
    units += U16_LENGTH(c);
  }
  return units;
}

bool is_utf8(std::string_view bytes) { return utf16_length(bytes).has_value(); }

std::string_view trim_unicode_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  auto length = static_cast<std::int32_t>(text.size());
  std::int32_t begin = 0;
  while (begin < length) {
    std::int32_t next = begin;
    UChar32 c = 0;
    U8_NEXT(s, next, length, c);
    // An ill-formed sequence ends the trimming and stays in the text.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  while (length > begin) {
    std::int32_t previous = length;
    UChar32 c = 0;
    // Bounded by `begin`, so the backward walk cannot enter what was trimmed in front; text of
    // white space alone ends up empty.
    U8_PREV(s, begin, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    length = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(length - begin));
}

}  // namespace kevra::shared_signin
