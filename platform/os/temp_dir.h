// The operating system's temporary directory.
#pragma once

#include <filesystem>

namespace kevra::os {

// TMPDIR when it is set and not empty, else /tmp. The directory is not created or checked.
std::filesystem::path temp_dir();

}  // namespace kevra::os
