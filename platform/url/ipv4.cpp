#include "platform/url/ipv4.h"

#include <array>

#include "platform/url/url_chars.h"

namespace kevra::url {
namespace {

// Larger than any valid part; numbers saturate here so that long digit strings cannot overflow.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// The IPv4 number parser: https://url.spec.whatwg.org/#ipv4-number-parser
// "0x" means hex, a leading "0" octal, otherwise decimal. The validation error flag (steps 2, 4.1,
// 5.1) reports only; it is not kept.
std::optional<std::uint64_t> parse_number(std::string_view input) {
  // 1. The empty string fails.
  if (input.empty()) return std::nullopt;
  // 3. R is 10.
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    // 4.2-4.3. "0x" or "0X": drop it, R is 16.
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    // 5.2-5.3. A leading "0": drop it, R is 8.
    input.remove_prefix(1);
    radix = 8;
  }
  // 6. What is left may be empty: the loop then gives 0.
  // 7-8. Every code point a radix-R digit, the value in radix R (saturated, see kSaturated).
  std::uint64_t value = 0;
  for (char c : input) {
    int digit = -1;
    if (radix == 16) {
      digit = chars::hex_value(c);
    } else if (chars::is_digit(c) && static_cast<unsigned>(c - '0') < radix) {
      digit = c - '0';
    }
    if (digit < 0) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    if (value > kSaturated) value = kSaturated;
  }
  // 9.
  return value;
}

}  // namespace

// The ends in a number checker: https://url.spec.whatwg.org/#ends-in-a-number-checker
// Fast path: the parts are never split out; only the last one (or the one before an empty last
// part) is looked at.
bool ends_in_a_number(std::string_view domain) {
  // 1. Strictly split on ".".
  std::string_view last = domain;
  const std::size_t dot = domain.rfind('.');
  if (dot != std::string_view::npos) {
    last = domain.substr(dot + 1);
    if (last.empty()) {
      // 2. An empty last part is removed (2.2). With a single part (2.1) there is no dot, and
      //    the empty last part gives false below through steps 4-6.
      const std::string_view rest = domain.substr(0, dot);
      const std::size_t prev = rest.rfind('.');
      last = prev == std::string_view::npos ? rest : rest.substr(prev + 1);
    }
  }
  // 3-4. A last part of ASCII digits only.
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && chars::is_digit(c);
    if (all_digits) return true;
  }
  // 5-6. A last part that parses as an IPv4 number ("0x" and hex digits).
  return parse_number(last).has_value();
}

// The IPv4 parser: https://url.spec.whatwg.org/#concept-ipv4-parser
// Validation errors that do not fail (steps 2.1, 5.3, 6) are not reported.
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  // 1. Strictly split on "."; 3. more than four parts fail (found while splitting).
  std::array<std::string_view, 4> parts;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (dot == std::string_view::npos) {
      // 2.2. An empty last part is dropped when there is more than one part.
      if (!(part.empty() && count > 0)) {
        if (count == parts.size()) return std::nullopt;
        parts[count++] = part;
      }
      break;
    }
    if (count == parts.size()) return std::nullopt;
    parts[count++] = part;
    start = dot + 1;
  }

  // 4-5. Each part parsed as an IPv4 number; a failure fails (5.2).
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = parse_number(parts[i]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  // 7. Any but the last number above 255 fails.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // 8. The last number must be below 256^(5 - count).
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  // 9-12. The last number, plus each other number times 256^(3 - its index).
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  // 13.
  return static_cast<std::uint32_t>(address);
}

// The IPv4 serializer: https://url.spec.whatwg.org/#concept-ipv4-serializer
// Steps 1-4, written from the most significant byte forward instead of prepending.
std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  out.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
  return out;
}

}  // namespace kevra::url
