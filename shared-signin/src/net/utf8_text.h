// The few Unicode checks the sign-in store needs on stored and environment texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kevra::shared_signin {

bool is_utf8(std::string_view bytes);
// How many UTF-16 code units the text takes; std::nullopt when it is not UTF-8.
std::optional<std::size_t> utf16_length(std::string_view bytes);
// The text without Unicode White_Space at either end (expects UTF-8).
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace kevra::shared_signin
