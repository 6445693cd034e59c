#include "platform/url/ipv6.h"

#include <utility>

#include "platform/url/url_chars.h"

namespace kevra::url {

// The IPv6 parser: https://url.spec.whatwg.org/#concept-ipv6-parser
// c is input[p]; the end of input is the EOF code point.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  // 1-4. All pieces 0, pieceIndex 0, compress null, the pointer at the start.
  Ipv6Address address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) -> char { return i < n ? input[i] : '\0'; };
  const auto at_end = [&] { return p >= n; };

  // 5. A leading ":" must be "::" (5.1); skip it (5.2) and start the compressed run (5.3).
  if (!at_end() && input[p] == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece;
    compress = piece;
  }
  // 6. Until the end of input:
  while (!at_end()) {
    // 6.1. Nine pieces fail.
    if (piece == 8) return std::nullopt;
    // 6.2. "::" a second time fails (6.2.1); otherwise the compressed run starts here (6.2.2).
    if (input[p] == ':') {
      if (compress) return std::nullopt;
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    // 6.3-6.4. Up to four hex digits.
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_end() && chars::is_hex(input[p])) {
      value = value * 16 + static_cast<unsigned>(chars::hex_value(input[p]));
      ++p;
      ++length;
    }
    // 6.5. A "." makes the rest an IPv4 address.
    if (!at_end() && input[p] == '.') {
      // 6.5.1. It must follow digits; 6.5.2. go back to them; 6.5.3. at most six pieces before.
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      // 6.5.4. numbersSeen.
      int numbers_seen = 0;
      // 6.5.5. Until the end of input:
      while (!at_end()) {
        // 6.5.5.2. After the first number, a "." while fewer than four were seen; else failure.
        if (numbers_seen > 0) {
          if (input[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        // 6.5.5.3. A digit must follow.
        if (at_end() || !chars::is_digit(input[p])) return std::nullopt;
        // 6.5.5.1. ipv4Piece null (-1 here).
        int ipv4_piece = -1;
        // 6.5.5.4. The digits: no leading zero (6.5.5.4.2), at most 255 (6.5.5.4.3).
        while (!at_end() && chars::is_digit(input[p])) {
          const int number = input[p] - '0';
          if (ipv4_piece < 0) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;  // no leading zeros
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // 6.5.5.5-6.5.5.7. Two numbers to a piece.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      // 6.5.6. Exactly four numbers; 6.5.7. break.
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!at_end() && input[p] == ':') {
      // 6.6. A ":" must not end the input.
      ++p;
      if (at_end()) return std::nullopt;
    } else if (!at_end()) {
      // 6.7. Anything else but the end fails.
      return std::nullopt;
    }
    // 6.8-6.9. Store the piece.
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }

  // 7. Move the pieces after the compressed run to the end.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    // 8. Without "::", all eight pieces.
    return std::nullopt;
  }
  // 9.
  return address;
}

// The IPv6 serializer: https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const Ipv6Address& address) {
  // 2-3. compress: the first longest run of zero pieces, if it is longer than one.
  std::optional<std::size_t> compress;
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }

  // 1. output; 4. ignore0.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(39);
  bool ignore_zero = false;
  // 5. Each piece:
  for (std::size_t i = 0; i < 8; ++i) {
    // 5.1-5.2. Zero pieces of the compressed run are skipped.
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    // 5.3. The compressed run is written "::" at the start, ":" elsewhere.
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    // 5.4. The shortest lower-case hex; 5.5. ":" after all but the last.
    const unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (v >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  // 6.
  return out;
}

}  // namespace kevra::url
