#include "platform/url/ipv4.h"

#include <array>

#include "platform/url/url_chars.h"

namespace kevra::url {
namespace {

// Larger than any valid part; numbers saturate here so that long digit strings cannot overflow.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// The IPv4 number parser: "0x" means hex, a leading "0" octal, otherwise decimal.
std::optional<std::uint64_t> parse_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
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
  return value;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  std::string_view last = domain;
  const std::size_t dot = domain.rfind('.');
  if (dot != std::string_view::npos) {
    last = domain.substr(dot + 1);
    if (last.empty()) {
      // A trailing dot: the label before it counts, unless there is none.
      const std::string_view rest = domain.substr(0, dot);
      const std::size_t prev = rest.rfind('.');
      last = prev == std::string_view::npos ? rest : rest.substr(prev + 1);
    }
  }
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && chars::is_digit(c);
    if (all_digits) return true;
  }
  return parse_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::array<std::string_view, 4> parts;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (dot == std::string_view::npos) {
      // An empty last part is dropped when there is more than one part.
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

  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = parse_number(parts[i]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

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
