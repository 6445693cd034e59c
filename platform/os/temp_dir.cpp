#include "platform/os/temp_dir.h"

#include <cstdlib>

namespace kevra::os {

std::filesystem::path temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') return tmp;
  return "/tmp";
}

}  // namespace kevra::os
