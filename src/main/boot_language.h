// The boot language the installer left in the user's registry: "fa", "en", "ar" or "".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/app_context.h"

namespace kevra::main {

// The vendor names to try, in order: the publisher when there is one, then the identifier's second
// dot-separated segment when the identifier holds a dot (that segment may be empty).
std::vector<std::string> vendor_names(const std::optional<std::string>& publisher, std::string_view identifier);

// The last Unicode-whitespace-separated token of the tool's output (invalid UTF-8 counts as a
// replacement character) read as an unsigned 32-bit decimal with an optional leading "+".
std::optional<std::uint32_t> last_token_number(std::string_view output);

// The language of an identifier's primary language (low 10 bits): "fa", "en", "ar", or "".
std::string language_for(std::uint32_t language_id);

// Asks "reg" for the "Installer Language" value under each vendor's key in turn; the first number
// read decides. Never fails: a tool that is missing or prints no number gives "" in the end.
std::string boot_language(const shell::AppSettings& settings);

}  // namespace kevra::main
