#include "src/main/update/decode_base64.h"

#include <array>
#include <cstring>

namespace kevra::main {

namespace {

// One table lookup per character: its 6-bit value, or one of the marks below.
constexpr std::uint8_t kSkip = 0x40;     // tab, line feed, carriage return, space
constexpr std::uint8_t kEnd = 0x41;      // "=": the rest of the text is ignored
constexpr std::uint8_t kInvalid = 0xFF;  // anything else

constexpr std::array<std::uint8_t, 256> make_values() {
  std::array<std::uint8_t, 256> values{};
  for (auto& v : values) v = kInvalid;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
  for (unsigned char blank : {9, 10, 13, 32}) values[blank] = kSkip;
  values['='] = kEnd;
  return values;
}
constexpr std::array<std::uint8_t, 256> kValues = make_values();

// The value of each character placed where it lands in a group of four: four ORs give the group's
// 24 bits, and any character outside the alphabet sets bit 24 or above (the group then goes the
// slow way, one character at a time).
constexpr std::uint32_t kNotInGroup = 0x01000000;
constexpr std::array<std::uint32_t, 256> make_placed(int shift) {
  std::array<std::uint32_t, 256> placed{};
  for (std::size_t c = 0; c < 256; ++c) {
    placed[c] = kValues[c] < 64 ? static_cast<std::uint32_t>(kValues[c]) << shift : kNotInGroup;
  }
  return placed;
}
constexpr std::array<std::uint32_t, 256> kPlaced0 = make_placed(18);
constexpr std::array<std::uint32_t, 256> kPlaced1 = make_placed(12);
constexpr std::array<std::uint32_t, 256> kPlaced2 = make_placed(6);
constexpr std::array<std::uint32_t, 256> kPlaced3 = make_placed(0);

inline std::uint32_t group_of(const unsigned char* in) {
  return kPlaced0[in[0]] | kPlaced1[in[1]] | kPlaced2[in[2]] | kPlaced3[in[3]];
}

inline void put_group(std::uint32_t bits, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(bits >> 16);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
  out[2] = static_cast<std::uint8_t>(bits);
}

// The same with one 4-byte store; the fourth byte is overwritten by the next group or lies in the
// buffer's slack (decoded_size_bound leaves three bytes past any full group).
inline void put_group_wide(std::uint32_t bits, std::uint8_t* out) {
  const std::uint32_t big_endian = __builtin_bswap32(bits << 8);
  std::memcpy(out, &big_endian, 4);
}

}  // namespace

std::optional<std::size_t> decode_base64_into(std::string_view text, std::uint8_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::size_t written = 0;
  std::uint32_t waiting = 0;  // bits not yet written, in the low `waiting_bits`
  int waiting_bits = 0;
  while (i < size) {
    // Whole groups of four alphabet characters while no bits are waiting: sixteen characters a
    // round where the text allows, then single groups up to the next character outside them.
    if (waiting_bits == 0) {
      while (i + 16 <= size) {
        const std::uint32_t a = group_of(in + i);
        const std::uint32_t b = group_of(in + i + 4);
        const std::uint32_t c = group_of(in + i + 8);
        const std::uint32_t d = group_of(in + i + 12);
        if ((a | b | c | d) >= kNotInGroup) break;
        put_group_wide(a, out + written);
        put_group_wide(b, out + written + 3);
        put_group_wide(c, out + written + 6);
        put_group_wide(d, out + written + 9);
        i += 16;
        written += 12;
      }
      while (i + 4 <= size) {
        const std::uint32_t a = group_of(in + i);
        if (a >= kNotInGroup) break;
        put_group(a, out + written);
        i += 4;
        written += 3;
      }
      if (i == size) break;
    }
    // One character: a blank, the end mark, a stray byte, or a group broken by one of those.
    const std::uint8_t value = kValues[in[i++]];
    if (value == kSkip) {
      while (i < size && kValues[in[i]] == kSkip) ++i;  // a line break is two
      continue;
    }
    if (value == kEnd) break;
    if (value == kInvalid) return std::nullopt;
    waiting = (waiting << 6) | value;
    waiting_bits += 6;
    if (waiting_bits >= 8) {
      waiting_bits -= 8;
      out[written++] = static_cast<std::uint8_t>(waiting >> waiting_bits);
      waiting &= (1u << waiting_bits) - 1;
    }
  }
  return written;
}

Result<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> bytes(decoded_size_bound(text.size()));
  auto written = decode_base64_into(text, bytes.data());
  if (!written) return Err(std::string("bad base64"));
  bytes.resize(*written);
  return bytes;
}

}  // namespace kevra::main
