// UTF-8 decoding with replacement, as the Encoding Standard's UTF-8 decoder does it: each maximal
// invalid subsequence becomes one U+FFFD. The URL parser works on the bytes of valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kevra::url {

// `input` when it is valid UTF-8; otherwise a copy with every invalid sequence replaced by U+FFFD.
// Returns false (and leaves `out` alone) when the input is already valid.
bool repair_utf8(std::string_view input, std::string& out);

}  // namespace kevra::url
