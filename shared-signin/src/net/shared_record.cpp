#include "shared-signin/src/net/shared_record.h"

#include "platform/text/ascii.h"
#include "shared-signin/src/net/signin_clock.h"

namespace kevra::shared_signin {
bool is_token_text(std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (text::ascii::is_alnum(static_cast<char>(c))) continue;
    switch (c) {
      case '+':
      case '-':
      case '.':
      case '/':
      case '=':
      case '_':
      case '~': continue;
      default: return false;
    }
  }
  return true;
}

bool is_user_id_text(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 64) return false;
  for (unsigned char c : bytes) {
    if (!text::ascii::is_alnum(static_cast<char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

bool is_refresh_token_text(std::string_view bytes) {
  return bytes.size() >= 16 && bytes.size() <= 4096 && is_token_text(bytes);
}

std::optional<SharedRecord> SharedRecord::create(std::string_view user_id, std::string_view refresh_token) {
  if (!is_user_id_text(user_id) || !is_refresh_token_text(refresh_token)) return std::nullopt;
  return SharedRecord{kSharedRecordVersion, std::string(user_id), std::string(refresh_token), now_unix_ms()};
}

std::string shared_record_to_json(const SharedRecord& record) {
  // Both texts are plain ASCII without quotes or backslashes by their rules: nothing needs escaping.
  std::string json;
  json.reserve(66 + record.user_id.size() + record.refresh_token.size());
  json += "{\"v\":";
  json += std::to_string(record.v);
  json += ",\"user_id\":\"";
  json += record.user_id;
  json += "\",\"refresh_token\":\"";
  json += record.refresh_token;
  json += "\",\"updated_at\":";
  json += std::to_string(record.updated_at);
  json += '}';
  return json;
}

}  // namespace kevra::shared_signin
