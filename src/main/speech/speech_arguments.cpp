#include "src/main/speech/speech_arguments.h"

#include <algorithm>
#include <cmath>

#include "platform/text/unicode.h"

namespace kevra::main {

std::string_view first_spoken_chars(std::string_view text) {
  std::size_t at = 0;
  for (std::size_t count = 0; count < kMaxSpokenChars && at < text.size(); ++count) {
    at += text::decode_utf8_at(text, at).length;
  }
  return text.substr(0, at);
}

bool is_blank_text(std::string_view text) { return text::trim_white_space(text).empty(); }

std::string speech_rate_text(std::optional<float> rate) {
  float r = rate.value_or(1.0f);
  r = std::max(0.1f, r);
  r = std::min(2.0f, r);
  const float scaled = (r - 1.0f) * 100.0f;
  const float n = std::clamp(std::round(scaled), -100.0f, 100.0f);
  return std::to_string(static_cast<int>(n));
}

std::string_view speech_language(std::string_view lang) { return lang.substr(0, lang.find_first_of("-_")); }

std::vector<std::string> speak_arguments(std::string_view text, const std::optional<std::string>& lang,
                                         std::optional<float> rate) {
  std::vector<std::string> args = {"-r", speech_rate_text(rate)};
  if (lang) {
    args.emplace_back("-l");
    args.emplace_back(speech_language(*lang));
  }
  // The end of the options, so that a text beginning with "-" is spoken and never read as an option.
  args.emplace_back("--");
  args.emplace_back(text);
  return args;
}

}  // namespace kevra::main
