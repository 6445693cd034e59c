/*
 * Wraps fstat and pread so that callers get either the full bytes they asked for or an error text,
 * with no state kept between calls.
 */
#include "platform/signature/file_range.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/process.h"

namespace kevra::signature {

Result<std::uint64_t> file_length(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Err(os::system_error_text(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

Status read_exact_at(int fd, std::uint64_t offset, void* out, std::size_t size) {
  auto* cursor = static_cast<char*>(out);
  while (size > 0) {
    // pread may return fewer bytes than asked, so the cursor, offset and remaining size move
    // together by what arrived.
    const ssize_t got = ::pread(fd, cursor, size, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Err(os::system_error_text(errno));
    }
    if (got == 0) return Err(std::string("unexpected end of file"));
    cursor += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return {};
}

Result<std::string> read_range(int fd, FileRange range) {
  // The whole size is allocated before the read, so callers check a range taken from a file
  // against its length first.
  std::string bytes(static_cast<std::size_t>(range.size), '\0');
  if (Status done = read_exact_at(fd, range.offset, bytes.data(), bytes.size()); !done) return Err(done.error());
  return bytes;
}

}  // namespace kevra::signature
