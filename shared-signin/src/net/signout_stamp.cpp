#include "shared-signin/src/net/signout_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "platform/text/unicode.h"

namespace kevra::shared_signin {
namespace {

constexpr char kStampFileName[] = "signed-out-at";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The file's text, or false when it cannot be read. Only a regular file is read: a link is not
// followed, and a pipe planted under the name cannot stall the watcher. At most one byte more than a
// stamp may take is read, so a huge file costs no more than a valid one and still reads as too long.
bool read_stamp_file(const std::filesystem::path& path, std::string& text) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  char buffer[kMaxStampFileBytes + 1];
  std::size_t have = 0;
  while (have < sizeof buffer) {
    const ssize_t got = read(fd.get(), buffer + have, sizeof buffer - have);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    have += static_cast<std::size_t>(got);
  }
  text.assign(buffer, have);
  return true;
}

}  // namespace

std::int64_t parse_signed_out_at(std::string_view text) {
  if (!text::is_valid_utf8(text)) return 0;
  std::string_view number = text::trim_white_space(text);
  // from_chars takes a leading minus but no plus; a sign must be followed by a digit either way.
  if (!number.empty() && number.front() == '+') {
    number.remove_prefix(1);
    if (!number.empty() && number.front() == '-') return 0;
  }
  if (number.empty()) return 0;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return 0;
  return value;
}

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
  std::string text;
  if (!read_stamp_file(dir / kStampFileName, text) || text.size() > kMaxStampFileBytes) return 0;
  return parse_signed_out_at(text);
}

void write_signed_out_at(const std::filesystem::path& dir, std::int64_t stamp) {
  FileDescriptor fd(
      open((dir / kStampFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!fd.valid()) return;
  const std::string text = std::to_string(stamp);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd.get(), text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace kevra::shared_signin
