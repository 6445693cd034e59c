// The error of a failed system call in a test helper: what failed, then the system's error text.
#pragma once

#include <cerrno>
#include <string>

#include "platform/os/process.h"

namespace kevra::test {

inline std::string errno_text(const std::string& what) { return what + ": " + os::system_error_text(errno); }

}  // namespace kevra::test
