#include "platform/os/fatal.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace kevra::os {

namespace {

// Plain write(2): stdio buffers and locks may be in any state when a fatal error strikes.
void write_all(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // no stream to write to: the message is lost, the process still ends
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void fatal(std::string_view message) noexcept {
  write_all(STDERR_FILENO, message.data(), message.size());
  write_all(STDERR_FILENO, "\n", 1);
  // A handler installed by a library must not turn this into something else.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace kevra::os
