// The lenient base64 of installer chunks: the standard alphabet, blanks skipped anywhere, the first
// "=" ends the text, a missing padding or an unfinished group is no error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace kevra::main {

// Room that decoding `text_size` characters may need: three bytes per four characters, plus three.
inline std::size_t decoded_size_bound(std::size_t text_size) { return text_size / 4 * 3 + 3; }

// Decodes `text` into `out`, which has room for decoded_size_bound(text.size()) bytes, and gives the
// number of bytes written; none when a byte outside the alphabet and the blanks comes before the
// first "=" (what was written to `out` then is to be ignored).
std::optional<std::size_t> decode_base64_into(std::string_view text, std::uint8_t* out);

// The decoded bytes, or "bad base64".
Result<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text);

}  // namespace kevra::main
