// The device lock: one file in the vault directory that makes every sign-in writer on the machine,
// in any shell of the family, take turns. The lock is the file's existence; it is a lease of 20 s.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/base/result.h"

namespace kevra::shared_signin {

inline constexpr std::chrono::seconds kLockLease{20};
inline constexpr std::chrono::milliseconds kLockPause{40};

// Why no lock was taken. Callers treat both alike; only the store tells them apart.
struct LockError {
  enum class Kind { Busy, Io };
  Kind kind;
  std::string message;  // the system's message for Io
};

// The guard of a held lock: releasing it (or dropping it) removes the lock file, once.
class DeviceLock {
 public:
  explicit DeviceLock(std::filesystem::path path) : path_(std::move(path)), armed_(true) {}
  DeviceLock(DeviceLock&& other) noexcept : path_(std::move(other.path_)), armed_(other.armed_) {
    other.armed_ = false;
  }
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  const std::filesystem::path& path() const { return path_; }
  bool armed() const { return armed_; }

 private:
  friend void release_device_lock(DeviceLock& lock);
  std::filesystem::path path_;
  bool armed_;
};

// Creates the vault directory and takes the lock, retrying every 40 ms until `wait` is spent (one
// attempt even with a zero wait); a lock file older than the lease is removed as stale.
Result<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir, std::chrono::milliseconds wait);

// Removes the lock file when the guard still owns it; failures are ignored.
void release_device_lock(DeviceLock& lock);

// Whether a lock file last modified at `modified` has outlived its lease at `now`: strictly more than
// 20 s, and never when it lies in the future.
bool lock_is_stale(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point modified);

}  // namespace kevra::shared_signin
