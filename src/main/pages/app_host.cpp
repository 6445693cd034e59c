#include "src/main/pages/app_host.h"

#include "kevra/build_config.h"

namespace kevra::main {

const std::optional<std::string>& app_host() {
  static const std::optional<std::string> host = []() -> std::optional<std::string> {
    auto built_in = url::parse(build_config::DEFAULT_START_ADDRESS);
    if (!built_in || !built_in->host) return std::nullopt;
    return built_in->host->serialize();
  }();
  return host;
}

bool is_https_on_host(const url::Url& address, const std::string& host) {
  return address.scheme == "https" && address.host && address.host->serialize() == host;
}

}  // namespace kevra::main
