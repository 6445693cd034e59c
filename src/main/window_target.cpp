#include "src/main/window_target.h"

#include "platform/url/url.h"

namespace kevra::main {

bool starts_with_http(std::string_view address) { return address.substr(0, 4) == "http"; }

Result<shell::WindowTarget, std::string> window_target_for(std::string_view window_address) {
  if (!starts_with_http(window_address)) return shell::WindowTarget::local_asset("index.html");
  auto parsed = url::parse(window_address);
  if (!parsed) return Err(std::move(parsed).error().message);
  return shell::WindowTarget::external_url(std::move(parsed).value());
}

}  // namespace kevra::main
