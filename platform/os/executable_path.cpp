#include "platform/os/executable_path.h"

#include <filesystem>
#include <system_error>

#include "platform/os/process.h"

namespace kevra::os {

Result<std::string, std::string> executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Err(system_error_text(ec.value()));
  return path.string();
}

}  // namespace kevra::os
