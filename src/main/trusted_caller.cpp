#include "src/main/trusted_caller.h"

#include "src/main/pages/app_host.h"

namespace kevra::main {

bool is_trusted_address(std::string_view label, const url::Url* current_address) {
  const auto& host = app_host();
  if (!host || current_address == nullptr) return false;
  return is_https_on_host(*current_address, *host) && label == "main";
}

}  // namespace kevra::main
