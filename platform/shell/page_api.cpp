#include "platform/shell/page_api.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace kevra::shell::detail {

std::string new_invoke_key() {
  std::array<std::uint8_t, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0xf]);
  }
  return key;
}

std::string wrap_page_api_script(std::string_view script, std::string_view key) {
  // The key is hexadecimal, so it needs no escaping inside the string literal.
  std::string out = "(function (__kevraShellKey) {\n";
  out.append(script);
  out.append("\n})(\"");
  out.append(key);
  out.append("\");\n");
  return out;
}

bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace kevra::shell::detail
