#include "src/main/pages/desktop_bridge_script.h"

#include <string>

#include "kevra/build_config.h"
#include "src/main/pages/script_string_literal.h"

namespace kevra::embedded {
extern const std::string_view kDesktopBridgeScript;
}

namespace kevra::main {

namespace {

// The one spot in the script file that the build fills in: a quoted string the script reads as its
// service domain.
constexpr std::string_view kServiceDomainSlot = "\"__KEVRA_SERVICE_DOMAIN__\"";

std::string build_script() {
  std::string script(embedded::kDesktopBridgeScript);
  const std::size_t at = script.find(kServiceDomainSlot);
  if (at != std::string::npos) {
    script.replace(at, kServiceDomainSlot.size(), script_string_literal(build_config::kServiceDomain));
  }
  return script;
}

}  // namespace

std::string_view DESKTOP_BRIDGE_SCRIPT() {
  static const std::string script = build_script();
  return script;
}

}  // namespace kevra::main
