// Fatal errors: failures the program does not handle.
#pragma once

#include <string_view>

namespace kevra::os {

// Writes `message` and a line feed to standard error, then ends the whole process at once from any
// thread: no unwinding, no destructors, no atexit handlers, no stream flushing. The process dies of
// SIGABRT (the default action, whatever handler was installed), the nearest Linux counterpart of a
// fail-fast request: a parent sees an abnormal end, never an orderly exit code.
[[noreturn]] void fatal(std::string_view message) noexcept;

}  // namespace kevra::os
