/*
 * Opens the keyring once and runs the checks and the read through that one descriptor, with an
 * empty `reason` as the sign that the read may go ahead.
 */
#include "platform/signature/trusted_keyring.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/process.h"
#include "platform/signature/file_range.h"

namespace kevra::signature {

Result<std::string> read_trusted_keyring(const std::filesystem::path& path) {
  // O_NOFOLLOW: a link at the path is refused (ELOOP); O_NONBLOCK: a FIFO planted there cannot hang us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ELOOP) return Err(std::string("trusted keyring is a symbolic link"));
    if (errno == ENOENT) return Err(std::string("no trusted keyring"));
    return Err("trusted keyring unreadable: " + os::system_error_text(errno));
  }
  struct stat st {};
  std::string reason;
  if (::fstat(fd, &st) != 0) {
    reason = "trusted keyring unreadable: " + os::system_error_text(errno);
  } else if (!S_ISREG(st.st_mode)) {
    reason = "trusted keyring is not a regular file";
  } else if (st.st_uid != 0) {
    // Ownership is tested apart from the mode, since an owner can write whatever the group and
    // other bits say.
    reason = "trusted keyring is not owned by root";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    reason = "trusted keyring is writable by group or others";
  }
  // Starts as a failure and is overwritten only when no check objected, so each path after a
  // successful open reaches the single close below.
  Result<std::string> bytes = Err(reason);
  if (reason.empty()) {
    bytes = read_range(fd, FileRange{0, static_cast<std::uint64_t>(st.st_size)});
    if (!bytes) bytes = Err("trusted keyring unreadable: " + bytes.error());
  }
  ::close(fd);
  return bytes;
}

}  // namespace kevra::signature
