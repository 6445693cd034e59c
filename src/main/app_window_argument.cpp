#include "kevra/build_config.h"
#include "platform/url/url.h"
#include "src/main/core_commands.h"

namespace kevra::core {

Result<std::string, std::string> app_window_argument(std::string_view url) {
  auto panel = url::parse(build_config::DEFAULT_START_ADDRESS);
  if (!panel || !panel->host) return Err("kevra_open_app_window: no panel address");
  auto address = url::parse(url);
  if (!address) return Err("bad address");
  if (address->scheme != "https" || !address->host ||
      address->host->serialize() != panel->host->serialize()) {
    return Err("foreign host refused");
  }
  return address->href();
}

}  // namespace kevra::core
