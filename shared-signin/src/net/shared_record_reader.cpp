#include "shared-signin/src/net/shared_record_reader.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace kevra::shared_signin {
namespace {

using nlohmann::json;

// Where a value of the top-level object or array goes. The first four are the record's fields in
// field order, which is also the order of the array form.
enum class Slot { V, UserId, RefreshToken, UpdatedAt, Skip, Refuse };
constexpr std::size_t kFieldCount = 4;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

Slot slot_named(const std::string& name) {
  if (name == "v") return Slot::V;
  if (name == "user_id") return Slot::UserId;
  if (name == "refresh_token") return Slot::RefreshToken;
  if (name == "updated_at") return Slot::UpdatedAt;
  return Slot::Skip;
}

// Follows the parser's events and refuses (returns false, which ends the parse) at the first one that
// does not fit a record: a scalar at the top, a repeated member, a value of the wrong kind, a nested
// value where a field belongs, a fifth array element.
class RecordEvents final : public nlohmann::json_sax<json> {
 public:
  SharedRecord record;

  RecordEvents() { record.v = 0; }

  bool complete() const {
    if (is_array_) return index_ == 3 || index_ == 4;
    return seen_[0] && seen_[1] && seen_[2];
  }

  bool null() override { return other_scalar(); }
  bool boolean(bool) override { return other_scalar(); }
  bool binary(binary_t&) override { return other_scalar(); }
  bool number_float(number_float_t, const string_t&) override { return other_scalar(); }

  bool number_unsigned(number_unsigned_t value) override {
    if (depth_ != 1) return depth_ > 1;
    switch (next_slot()) {
      case Slot::V:
        if (value > 255) return false;
        record.v = static_cast<std::uint8_t>(value);
        return true;
      case Slot::UpdatedAt:
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        record.updated_at = static_cast<std::int64_t>(value);
        return true;
      case Slot::Skip: return true;
      default: return false;
    }
  }

  // The parser reports only negative integers here: never a "v".
  bool number_integer(number_integer_t value) override {
    if (depth_ != 1) return depth_ > 1;
    switch (next_slot()) {
      case Slot::UpdatedAt: record.updated_at = value; return true;
      case Slot::Skip: return true;
      default: return false;
    }
  }

  bool string(string_t& value) override {
    if (depth_ != 1) return depth_ > 1;
    switch (next_slot()) {
      case Slot::UserId: record.user_id = std::move(value); return true;
      case Slot::RefreshToken: record.refresh_token = std::move(value); return true;
      case Slot::Skip: return true;
      default: return false;
    }
  }

  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ == 1) pending_ = slot_named(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // The slot of the next value at depth 1; each field may be given once.
  Slot next_slot() {
    Slot slot = pending_;
    if (is_array_) slot = index_ < kFieldCount ? static_cast<Slot>(index_) : Slot::Refuse;
    ++index_;
    if (slot == Slot::Skip || slot == Slot::Refuse) return slot;
    bool& seen = seen_[static_cast<std::size_t>(slot)];
    if (seen) return Slot::Refuse;
    seen = true;
    return slot;
  }

  // null, a boolean, a fraction: fine inside a skipped member, never for a field.
  bool other_scalar() {
    if (depth_ != 1) return depth_ > 1;
    return next_slot() == Slot::Skip;
  }

  bool open(bool array) {
    if (depth_ == 0) {
      is_array_ = array;
    } else if (depth_ == 1 && next_slot() != Slot::Skip) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool is_array_ = false;
  std::size_t index_ = 0;
  Slot pending_ = Slot::Skip;
  bool seen_[kFieldCount] = {false, false, false, false};
};

}  // namespace

std::optional<SharedRecord> read_shared_record(std::string_view text) {
  // The parser would skip a leading byte order mark, which strict JSON text never has.
  if (text.starts_with(kByteOrderMark)) return std::nullopt;
  RecordEvents events;
  bool parsed = false;
  try {
    parsed = json::sax_parse(text.begin(), text.end(), &events, json::input_format_t::json, /*strict=*/true);
  } catch (const json::exception&) {
    return std::nullopt;
  }
  if (!parsed || !events.complete()) return std::nullopt;
  const SharedRecord& record = events.record;
  if (record.v != kSharedRecordVersion || !is_user_id_text(record.user_id) ||
      !is_refresh_token_text(record.refresh_token)) {
    return std::nullopt;
  }
  return record;
}

}  // namespace kevra::shared_signin
