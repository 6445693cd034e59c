#include "src/main/update/update_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/os/process.h"

namespace kevra::main {

namespace {

constexpr const char* kFolderName = "kevra-update";

std::string errno_text() { return os::system_error_text(errno); }

std::string unsafe_folder(std::string_view why) { return "unsafe download folder: " + std::string(why); }

// mkdir -p, new folders private to the user (as the cache directory's own convention asks).
Status make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Err(errno_text());
    if (slash == std::string::npos) return {};
  }
}

// The folder, open and checked: it was not replaced by a link or another kind of file, and nobody
// but the user can add, remove or rename files in it.
Result<os::FileDescriptor, std::string> open_checked_folder(const std::string& folder) {
  os::FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    struct stat link {};
    if ((error == ELOOP || error == ENOTDIR) && ::lstat(folder.c_str(), &link) == 0) {
      return Err(unsafe_folder(S_ISLNK(link.st_mode) ? "it is a symbolic link" : "it is not a directory"));
    }
    return Err(os::system_error_text(error));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Err(errno_text());
  if (st.st_uid != ::geteuid()) return Err(unsafe_folder("it belongs to another user"));
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Err(unsafe_folder("it is writable by group or others"));
  return fd;
}

}  // namespace

Result<std::string, std::string> cache_home() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.cache";
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::string(found->pw_dir) + "/.cache";
  }
  return Err(std::string("no cache directory: HOME is not set"));
}

Result<std::string, std::string> create_download_file(std::string_view name) {
  auto base = cache_home();
  if (!base) return Err(std::move(base).error());
  const std::string folder = *base + "/" + kFolderName;
  Status made = make_directories(folder);
  if (!made) return Err(made.error());
  auto dir = open_checked_folder(folder);
  if (!dir) return Err(std::move(dir).error());
  const std::string file_name(name);
  // A new file every time, never the old one truncated: the old one may be an installer already
  // handed over by another name, or a link somebody planted.
  struct stat existing {};
  if (::fstatat(dir->get(), file_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(existing.st_mode)) return Err(os::system_error_text(ELOOP));  // as opening it would say
    if (::unlinkat(dir->get(), file_name.c_str(), 0) != 0) return Err(errno_text());
  } else if (errno != ENOENT) {
    return Err(errno_text());
  }
  os::FileDescriptor file(
      ::openat(dir->get(), file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!file) return Err(errno_text());
  return folder + "/" + file_name;
}

namespace {

// The regular file `path` in its folder, which is checked again first, opened without following a
// link. O_NONBLOCK: a FIFO left in the folder fails at once instead of holding the event loop.
Result<os::FileDescriptor, std::string> open_in_checked_folder(const std::string& path, int flags) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return Err(os::system_error_text(ENOENT));
  auto dir = open_checked_folder(path.substr(0, slash));
  if (!dir) return Err(std::move(dir).error());
  os::FileDescriptor file(::openat(dir->get(), path.c_str() + slash + 1, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) return Err(errno_text());
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return Err(errno_text());
  if (!S_ISREG(st.st_mode)) return Err(os::system_error_text(EINVAL));
  // A second name for the file means somebody else can write it or read it as we write: refused like
  // a planted link. An installer handed over has one too, so nothing is appended to it after its check.
  if (st.st_nlink != 1) return Err(std::string("unsafe download file: it has more than one link"));
  return file;
}

}  // namespace

Status append_to_download(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  auto file = open_in_checked_folder(path, O_WRONLY | O_APPEND);
  if (!file) return Err(std::move(file).error());
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(file->get(), bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(errno_text());
    }
    done += static_cast<std::size_t>(n);
  }
  // Every byte is written: the chunk counts, whatever closing the file says.
  (void)::close(file->release());
  return {};
}

Result<OpenedDownload, std::string> open_download(const std::string& path) {
  auto file = open_in_checked_folder(path, O_RDONLY);
  if (!file) return Err(std::move(file).error());
  struct stat st {};
  if (::fstat(file->get(), &st) != 0) return Err(errno_text());
  return OpenedDownload{std::move(file).value(), static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace kevra::main
