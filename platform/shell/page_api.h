// Internal helpers of the page-script API: the invoke channel's name, the per-window invoke key, and
// the wrapping that puts the key into a listed script's closure.
#pragma once

#include <string>
#include <string_view>

namespace kevra::shell::detail {

// The script message handler that carries invoke calls (window.webkit.messageHandlers.<name>).
inline constexpr const char* kInvokeChannel = "__kevra_invoke";

// 32 bytes from the system's random source, as 64 hexadecimal digits; empty when none is available.
std::string new_invoke_key();

// The user script for one listed page-script API script: the script inside a function whose
// parameter __kevraShellKey holds `key`.
std::string wrap_page_api_script(std::string_view script, std::string_view key);

// Compares two keys in time independent of where they first differ.
bool same_key(std::string_view a, std::string_view b);

}  // namespace kevra::shell::detail
