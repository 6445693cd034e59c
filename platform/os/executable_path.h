// The path of the running program's executable file.
#pragma once

#include <string>

#include "platform/base/result.h"

namespace kevra::os {

// The absolute path of the running executable, or the system's error text.
Result<std::string, std::string> executable_path();

}  // namespace kevra::os
