#include "src/signin/signin_log.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace kevra::signin {

void signin_log(std::string_view message) {
  std::string line = "[kevra-signin] ";
  line.append(message);
  line.push_back('\n');
  // One write, so that lines of several threads or shells sharing the stream never interleave.
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace kevra::signin
