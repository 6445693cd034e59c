// Reading a JSON text into nlohmann::json, fast for large texts (a command's argument can carry a
// megabyte of base64).
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kevra::text {

// From this size on, read_json reads with simdjson, about ten times faster than nlohmann's reader.
inline constexpr std::size_t kLargeJsonText = 64 * 1024;

// The value of `text` as nlohmann's reader gives it (the same values; a discarded value for text that
// is no JSON). A large text is read by simdjson, and whatever simdjson refuses (numbers beyond 64 bits,
// nesting deeper than it goes, no JSON at all) is read again by nlohmann's reader, so the outcome is
// that reader's in every case.
nlohmann::json read_json(std::string_view text);

}  // namespace kevra::text
