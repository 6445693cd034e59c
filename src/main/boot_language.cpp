#include "src/main/boot_language.h"

#include "platform/os/process.h"
#include "platform/text/unicode.h"

namespace kevra::main {

std::vector<std::string> vendor_names(const std::optional<std::string>& publisher, std::string_view identifier) {
  std::vector<std::string> names;
  if (publisher) names.push_back(*publisher);
  auto first_dot = identifier.find('.');
  if (first_dot != std::string_view::npos) {
    auto rest = identifier.substr(first_dot + 1);
    names.emplace_back(rest.substr(0, rest.find('.')));
  }
  return names;
}

std::optional<std::uint32_t> last_token_number(std::string_view output) {
  // The byte range of the last token. An ill-formed sequence decodes as a replacement character,
  // which is not white space and so belongs to a token.
  std::size_t token_start = std::string_view::npos;
  std::size_t token_end = 0;
  bool in_token = false;
  for (std::size_t at = 0; at < output.size();) {
    const auto decoded = text::decode_utf8_at(output, at);
    const bool space = decoded.valid && text::is_white_space(decoded.code_point);
    if (!space && !in_token) token_start = at;
    at += decoded.length;
    if (!space) token_end = at;
    in_token = !space;
  }
  if (token_start == std::string_view::npos) return std::nullopt;
  std::string_view token = output.substr(token_start, token_end - token_start);
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : token) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string language_for(std::uint32_t language_id) {
  switch (language_id & 0x3FF) {
    case 0x29: return "fa";
    case 0x09: return "en";
    case 0x01: return "ar";
    default: return "";
  }
}

std::string boot_language(const shell::AppSettings& settings) {
  for (const auto& vendor : vendor_names(settings.publisher, settings.identifier)) {
    const std::string key = "HKCU\\Software\\" + vendor + "\\" + settings.product_name;
    auto run = os::run_captured("reg", {"query", key, "/v", "Installer Language"}, os::CREATE_NO_WINDOW);
    if (!run) continue;
    // The exit status is not looked at: a number printed by a failing tool still counts.
    auto number = last_token_number(run->stdout_bytes);
    if (!number) continue;
    return language_for(*number);
  }
  return "";
}

}  // namespace kevra::main
