#include "src/main/update/installer_hand_over.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/os/file_descriptor.h"
#include "platform/os/process.h"

namespace kevra::main {

namespace {

std::string errno_text() { return os::system_error_text(errno); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Links the open file itself, through its /proc entry, so nothing that happened to its name since it
// was opened matters. Without /proc, links the name and checks it still names the open file.
Status link_open_file(int fd, int from_folder, const std::string& name, int to_folder, const struct stat& opened) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), to_folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return Err(errno_text());
    if (::linkat(from_folder, name.c_str(), to_folder, name.c_str(), 0) != 0) return Err(errno_text());
  }
  struct stat linked {};
  if (::fstatat(to_folder, name.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0) return Err(errno_text());
  if (!same_file(opened, linked)) {
    (void)::unlinkat(to_folder, name.c_str(), 0);
    return Err(std::string("the installer file changed after its check"));
  }
  return {};
}

}  // namespace

Result<std::string, std::string> hand_over_checked_installer(int fd, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return Err(errno_text());
  std::string made = folder + "/.handover-XXXXXX";
  std::vector<char> pattern(made.begin(), made.end());
  pattern.push_back('\0');
  if (::mkdtemp(pattern.data()) == nullptr) return Err(errno_text());  // mode 0700
  made = pattern.data();

  os::FileDescriptor from(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  os::FileDescriptor to(::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!from || !to) {
    const std::string why = errno_text();
    (void)::rmdir(made.c_str());
    return Err(why);
  }
  Status linked = link_open_file(fd, from.get(), name, to.get(), opened);
  if (!linked) {
    (void)::rmdir(made.c_str());
    return Err(linked.error());
  }
  // Read-only for everybody: nothing of the shell writes it again, and the package tool only reads.
  if (::fchmod(fd, 0444) != 0) return Err(errno_text());
  return made + "/" + name;
}

}  // namespace kevra::main
