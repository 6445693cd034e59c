#include "src/main/start_address.h"

#include "kevra/build_config.h"
#include "platform/text/unicode.h"
#include "platform/url/url.h"
#include "src/main/pages/app_host.h"

namespace kevra::main {

std::string choose_start_address(const std::vector<std::string>& args) {
  const std::string fallback = build_config::DEFAULT_START_ADDRESS;
  if (args.size() < 2) return fallback;
  const std::string& candidate = args[1];
  // Bytes that are not text can be no address on our host.
  if (!text::is_valid_utf8(candidate)) return fallback;

  const auto parsed = url::parse(candidate);
  if (!parsed.ok() || !app_host() || !is_https_on_host(*parsed, *app_host())) return fallback;
  return candidate;
}

}  // namespace kevra::main
