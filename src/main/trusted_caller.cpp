#include "src/main/trusted_caller.h"

#include "kevra/build_config.h"

namespace kevra::core {

bool is_trusted_address(std::string_view label, const url::Url* current_address) {
  auto built_in = url::parse(build_config::DEFAULT_START_ADDRESS);
  if (!built_in || current_address == nullptr) return false;
  if (current_address->scheme != "https") return false;
  if (!built_in->host || !current_address->host) return false;
  if (built_in->host->serialize() != current_address->host->serialize()) return false;
  return label == "main";
}

}  // namespace kevra::core
