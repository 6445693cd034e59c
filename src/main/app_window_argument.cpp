#include "src/main/dispatcher_commands.h"
#include "src/main/pages/app_host.h"

namespace kevra::main {

Result<std::string, std::string> app_window_argument(std::string_view url) {
  const auto& host = app_host();
  if (!host) return Err("kevra_open_app_window: no panel address");
  auto address = url::parse(url);
  if (!address) return Err("bad address");
  if (!is_https_on_host(*address, *host)) return Err("foreign host refused");
  return address->href();
}

}  // namespace kevra::main
