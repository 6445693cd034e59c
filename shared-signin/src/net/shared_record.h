// The shared sign-in record: who is signed in and the refresh token every shell of the family uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kevra::shared_signin {

inline constexpr std::uint8_t kSharedRecordVersion = 1;

// Exists only in a valid state: made by create() or by the strict reader.
struct SharedRecord {
  std::uint8_t v = kSharedRecordVersion;
  std::string user_id;          // 1 to 64 of A-Z a-z 0-9 _ -
  std::string refresh_token;    // 16 to 4096 token characters
  std::int64_t updated_at = 0;  // Unix milliseconds when the record was made

  // A record stamped now, or none when a text breaks its rule (which one is not told).
  static std::optional<SharedRecord> create(std::string_view user_id, std::string_view refresh_token);

  bool operator==(const SharedRecord&) const = default;
};

// True when every byte is A-Z, a-z, 0-9 or one of + - . / = _ ~ (the empty run included).
bool is_token_text(std::string_view bytes);
bool is_user_id_text(std::string_view bytes);
bool is_refresh_token_text(std::string_view bytes);

// The stored form: compact JSON, members in field order.
std::string shared_record_to_json(const SharedRecord& record);

}  // namespace kevra::shared_signin
