// Arbitrary bytes as an installer chunk and as an installer file name. The fast base64 decoder must
// agree with the rules applied one character at a time, and a cleaned name must be one that cleaning
// leaves alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/main/update/decode_base64.h"
#include "src/main/update/installer_file_name.h"

namespace {

// The rules, one character at a time.
std::optional<std::vector<std::uint8_t>> reference_decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  unsigned waiting = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == 9 || c == 10 || c == 13 || c == 32)
      continue;
    else if (c == '=')
      break;
    else
      return std::nullopt;
    waiting = (waiting << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(waiting >> bits));
      waiting &= (1u << bits) - 1;
    }
  }
  return out;
}

bool kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto decoded = kevra::main::decode_base64(text);
  auto expected = reference_decode(text);
  if (decoded.ok() != expected.has_value()) std::abort();
  if (decoded && *decoded != *expected) std::abort();
  if (decoded && decoded->size() > kevra::main::decoded_size_bound(size)) std::abort();

  auto name = kevra::main::installer_file_name(text);
  if (name) {
    if (name->empty() || name->size() > 128 || name->front() == '.' || name->back() == '.') std::abort();
    for (char c : *name) {
      if (!kept(c)) std::abort();
    }
    if (kevra::main::installer_file_name(*name) != name) std::abort();
  }
  return 0;
}
