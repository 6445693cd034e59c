// Decoding a command call's keyed arguments and its calling window, with the shell's error texts.
// Every failure text is what the page's promise rejects with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/shell/invoke.h"

namespace kevra::shell {

// The argument frame: "invalid args `<key>` for command `<command>`: <reason>".
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

// A required string: absent is the missing-key error; null or another JSON type is a type mismatch.
// The empty string is accepted.
Result<std::string, std::string> required_string(const InvokeCall& call, std::string_view key);
// The same without a copy: a view of the call's own text, valid while the call's payload lives.
Result<std::string_view, std::string> required_string_view(const InvokeCall& call, std::string_view key);
// Optional values: absent and null both give no value; another JSON type is a type mismatch.
Result<std::optional<std::string>, std::string> optional_string(const InvokeCall& call, std::string_view key);
// Any JSON number, converted to single precision (values beyond its range become infinities).
Result<std::optional<float>, std::string> optional_f32(const InvokeCall& call, std::string_view key);
// Any JSON number, as a double.
Result<std::optional<double>, std::string> optional_f64(const InvokeCall& call, std::string_view key);
// A whole number from 0 to 2^64-1; a negative or fractional number is an error.
Result<std::optional<std::uint64_t>, std::string> optional_u64(const InvokeCall& call, std::string_view key);

// The window whose own web view made the call.
Result<Window, std::string> calling_window(const InvokeCall& call);

}  // namespace kevra::shell
