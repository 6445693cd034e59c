#include "shared-signin/src/net/device_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "shared-signin/src/net/vault_dir.h"

namespace kevra::shared_signin {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;
using std::chrono::system_clock;

constexpr char kLockFileName[] = "device.lock";

void write_process_id(int fd) {
  const std::string pid = std::to_string(static_cast<unsigned long>(getpid()));
  // The content is informative only: a short or failed write leaves the lock held all the same.
  [[maybe_unused]] const ssize_t written = write(fd, pid.data(), pid.size());
}

// Whether the existing lock file may be taken over. The link itself is examined, never its target.
bool existing_lock_is_stale(const fs::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  const auto modified = system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  return lock_is_stale(system_clock::now(), modified);
}

}  // namespace

bool lock_is_stale(system_clock::time_point now, system_clock::time_point modified) {
  return now >= modified && now - modified > kLockLease;
}

Result<DeviceLock, LockError> acquire_device_lock(const fs::path& dir, std::chrono::milliseconds wait) {
  if (Status made = ensure_vault_dir(dir); !made) return Err(LockError{LockError::Kind::Io, made.error()});
  const fs::path path = dir / kLockFileName;
  const auto start = steady_clock::now();
  for (;;) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      write_process_id(fd);
      close(fd);
      return DeviceLock(path);
    }
    if (errno != EEXIST) return Err(LockError{LockError::Kind::Io, std::strerror(errno)});
    // A stale file is removed and the attempt repeated at once; one that cannot be removed counts as live.
    if (existing_lock_is_stale(path) && unlink(path.c_str()) == 0) continue;
    if (steady_clock::now() - start >= wait) return Err(LockError{LockError::Kind::Busy, ""});
    std::this_thread::sleep_for(kLockPause);
  }
}

void release_device_lock(DeviceLock& lock) {
  if (!lock.armed_) return;
  unlink(lock.path_.c_str());
  lock.armed_ = false;
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release_device_lock(*this);
    path_ = std::move(other.path_);
    armed_ = other.armed_;
    other.armed_ = false;
  }
  return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

}  // namespace kevra::shared_signin
