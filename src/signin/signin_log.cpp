#include "src/signin/signin_log.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace kevra::signin {

void log_signin(std::string_view message) {
  std::string line = "[kevra-signin] ";
  line += message;
  line += '\n';
  // Unbuffered and whole: a log line must not wait in a buffer nor mix with another thread's.
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to log to: the line is dropped
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace kevra::signin
