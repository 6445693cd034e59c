// What the speech tool "spd-say" is given for one spoken text: the cut of the text, the rate number,
// the language and the argument list. No process is started here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kevra::main {

// The most characters (Unicode scalar values) of one spoken text.
inline constexpr std::size_t kMaxSpokenChars = 400;

// The first kMaxSpokenChars characters of `text` (UTF-8), all of it when shorter; not trimmed.
std::string_view first_spoken_chars(std::string_view text);

// True when `text` holds nothing but Unicode white space.
bool is_blank_text(std::string_view text);

// The tool's rate, -90 to 100, as decimal text: the page's rate (1.0 when absent) clamped to 0.1 to 2.0,
// then (r - 1) x 100 in single precision, rounded half away from zero.
std::string speech_rate_text(std::optional<float> rate);

// The language given to the tool: `lang` before its first "-" or "_".
std::string_view speech_language(std::string_view lang);

// "-r" and the rate; "-l" and the language when one is given; the end-of-options marker; the text.
std::vector<std::string> speak_arguments(std::string_view text, const std::optional<std::string>& lang,
                                         std::optional<float> rate);

}  // namespace kevra::main
