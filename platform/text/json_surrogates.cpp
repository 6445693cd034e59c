#include "platform/text/json_surrogates.h"

#include <cstring>

namespace kevra::text {
namespace {

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none there.
long escaped_unit(const std::string& json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = json[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void replace_lone_surrogate_escapes(std::string& json) {
  // Backslashes only occur inside strings, so the escapes are found without following the strings.
  std::size_t at = json.find('\\');
  while (at != std::string::npos) {
    const long unit = escaped_unit(json, at);
    if (unit < 0) {
      at = json.find('\\', at + 2);  // some other escape: skip the character it escapes
      continue;
    }
    if (is_high(unit) && is_low(escaped_unit(json, at + 6))) {
      at = json.find('\\', at + 12);
      continue;
    }
    if (is_high(unit) || is_low(unit)) std::memcpy(&json[at + 2], "fffd", 4);
    at = json.find('\\', at + 6);
  }
}

}  // namespace kevra::text
