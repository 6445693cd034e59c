#include "platform/text/json_surrogates.h"

#include <cstring>

namespace kevra::text {
namespace {

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none there.
long escaped_unit(std::string_view json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = json[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Where the next lone surrogate escape at or after `from` starts, or npos.
std::size_t next_lone_surrogate_escape(std::string_view json, std::size_t from) {
  // Backslashes only occur inside strings, so the escapes are found without following the strings.
  std::size_t at = json.find('\\', from);
  while (at != std::string_view::npos) {
    const long unit = escaped_unit(json, at);
    if (unit < 0) {
      at = json.find('\\', at + 2);  // some other escape: skip the character it escapes
    } else if (is_high(unit) && is_low(escaped_unit(json, at + 6))) {
      at = json.find('\\', at + 12);
    } else if (is_high(unit) || is_low(unit)) {
      return at;
    } else {
      at = json.find('\\', at + 6);
    }
  }
  return at;
}

}  // namespace

bool has_lone_surrogate_escape(std::string_view json) {
  return next_lone_surrogate_escape(json, 0) != std::string_view::npos;
}

void replace_lone_surrogate_escapes(std::span<char> json) {
  const std::string_view text(json.data(), json.size());
  for (std::size_t at = next_lone_surrogate_escape(text, 0); at != std::string_view::npos;
       at = next_lone_surrogate_escape(text, at + 6)) {
    std::memcpy(json.data() + at + 2, "fffd", 4);
  }
}

}  // namespace kevra::text
