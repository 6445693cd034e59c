#include "src/signin/signin_switch.h"

#include <cstdlib>
#include <string_view>

#include "platform/text/unicode.h"

namespace kevra::signin {

bool shared_signin_enabled() {
  const char* value = std::getenv("KEVRA_SHARED_SIGNIN");
  if (value == nullptr || !text::is_valid_utf8(value)) return true;
  return text::trim_white_space(value) != "0";
}

std::atomic<std::int64_t>& last_seen_signed_out_at() {
  static std::atomic<std::int64_t> stamp{0};
  return stamp;
}

}  // namespace kevra::signin
