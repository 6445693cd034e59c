#include "platform/url/utf8.h"

namespace kevra::url {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `pos`, or 0 when the bytes there are invalid; then
// `*skip` is how many bytes the one U+FFFD replaces (the maximal subpart, at least 1).
std::size_t valid_sequence(std::string_view s, std::size_t pos, std::size_t* skip) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  *skip = 1;
  if (b0 < 0x80) return 1;
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
    needed = 2;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
    needed = 3;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (pos + i >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (b < lower || b > upper) return 0;
    // Only the first continuation byte has narrowed bounds.
    lower = 0x80;
    upper = 0xBF;
    *skip = i + 1;
  }
  return needed + 1;
}

}  // namespace

bool repair_utf8(std::string_view input, std::string& out) {
  std::size_t pos = 0;
  std::size_t skip = 0;
  while (pos < input.size()) {
    const auto b = static_cast<unsigned char>(input[pos]);
    if (b < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t len = valid_sequence(input, pos, &skip);
    if (len == 0) break;
    pos += len;
  }
  if (pos == input.size()) return false;

  out.assign(input.substr(0, pos));
  while (pos < input.size()) {
    const std::size_t len = valid_sequence(input, pos, &skip);
    if (len != 0) {
      out.append(input.substr(pos, len));
      pos += len;
    } else {
      out.append(kReplacement);
      pos += skip;
    }
  }
  return true;
}

}  // namespace kevra::url
