// The device lock on a real file system, between real processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared-signin/src/net/device_lock.h"
#include "tests/support/process/child_process.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::shared_signin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kHolder[] = KEVRA_BINARY_DIR "/tests/integration/shared-signin/net/device_lock_holder";

class DeviceLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  fs::path lock_file() const { return dir_ / "device.lock"; }
  bool lock_left() const { return fs::exists(fs::symlink_status(lock_file())); }

  // Dates the lock file `age` into the past (negative: into the future), without following a link.
  void date_lock(std::chrono::seconds age) const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec when{now.tv_sec - age.count(), now.tv_nsec};
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, lock_file().c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << std::strerror(errno);
  }

  test::ScopedTempDir temp_{"kevra-lock"};
  const fs::path root_ = temp_.path();
  const fs::path dir_ = root_ / "parent" / "vault";
};

TEST_F(DeviceLockTest, CreatesAPrivateVaultAndReleasesOnEveryPath) {
  auto lock = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(lock) << lock.error().message;
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);
  std::ifstream content(lock_file());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(content), {}), std::to_string(getpid()));

  DeviceLock moved = std::move(*lock);
  EXPECT_FALSE(lock->armed());
  release_device_lock(*lock);  // an emptied guard does nothing
  EXPECT_TRUE(lock_left());
  release_device_lock(moved);
  EXPECT_FALSE(lock_left());
  EXPECT_FALSE(moved.armed());

  // Dropping the guard releases it; a file already taken away by someone else is no failure.
  {
    auto dropped = acquire_device_lock(dir_, 0ms);
    ASSERT_TRUE(dropped);
    fs::remove(lock_file());
  }
  { ASSERT_TRUE(acquire_device_lock(dir_, 0ms)); }
  EXPECT_FALSE(lock_left());
}

TEST_F(DeviceLockTest, ALiveLockIsBusyAfterTheWaitAndAZeroWaitStillTries) {
  auto held = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(held);
  for (auto wait : {0ms, 120ms}) {
    auto second = acquire_device_lock(dir_, wait);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, LockError::Kind::Busy);
  }
  EXPECT_TRUE(lock_left());
}

TEST_F(DeviceLockTest, ManyProcessesNeverHoldItTogether) {
  const fs::path marks = root_ / "marks";
  fs::create_directories(marks);
  std::vector<test::RunningChild> children;
  for (int i = 0; i < 8; ++i) {
    auto child =
        test::start_child({kHolder, "contend", dir_.string(), marks.string(), "40"}, test::environment_with({}));
    ASSERT_TRUE(child) << child.error();
    children.push_back(*child);
  }
  for (auto& child : children) EXPECT_EQ(test::wait_child(child), 0) << "2: lock not taken, 3: two holders";
  EXPECT_FALSE(lock_left());
}

TEST_F(DeviceLockTest, AKilledHoldersLockIsTakenOnceOlderThanTheLease) {
  auto holder = test::start_child({kHolder, "hold", dir_.string()}, test::environment_with({}));
  ASSERT_TRUE(holder) << holder.error();
  ASSERT_EQ(test::read_line(*holder), "held");
  kill(holder->pid, SIGKILL);
  EXPECT_EQ(test::wait_child(*holder), -1);
  ASSERT_TRUE(lock_left());

  date_lock(19s);
  auto early = acquire_device_lock(dir_, 0ms);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().kind, LockError::Kind::Busy);

  date_lock(21s);
  auto taken = acquire_device_lock(dir_, 0ms);
  ASSERT_TRUE(taken) << "a stale lock is taken at once, without the wait";
  std::ifstream content(lock_file());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(content), {}), std::to_string(getpid()));
}

TEST_F(DeviceLockTest, ALockDatedInTheFutureIsNeverStale) {
  ASSERT_TRUE(acquire_device_lock(dir_, 0ms));
  std::ofstream(lock_file()) << "1";
  date_lock(-3600s);
  auto taken = acquire_device_lock(dir_, 100ms);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind, LockError::Kind::Busy);
  EXPECT_TRUE(lock_left());
}

// Freezes a file or directory against change, even by root: the immutable attribute where the file
// system has it, else (not root) `dir` without write permission. An immutable file cannot be deleted;
// nothing can be created in an immutable directory.
class Frozen {
 public:
  Frozen(const fs::path& target, const fs::path& dir) : target_(target), dir_(dir) {
    immutable_ = set_immutable(true);
    if (!immutable_ && geteuid() != 0) {
      fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
      read_only_dir_ = true;
    }
  }
  ~Frozen() {
    if (immutable_) set_immutable(false);
    if (read_only_dir_) fs::permissions(dir_, fs::perms::owner_all);
  }
  bool works() const { return immutable_ || read_only_dir_; }

 private:
  bool set_immutable(bool on) const {
    const int fd = open(target_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }
  fs::path target_;
  fs::path dir_;
  bool immutable_ = false;
  bool read_only_dir_ = false;
};

TEST_F(DeviceLockTest, AStaleLockThatCannotBeDeletedEndsInBusy) {
  ASSERT_TRUE(acquire_device_lock(dir_, 0ms));
  std::ofstream(lock_file()) << "1";
  date_lock(3600s);
  Frozen frozen(lock_file(), dir_);
  if (!frozen.works()) GTEST_SKIP() << "no way to make a file undeletable here";
  auto taken = acquire_device_lock(dir_, 100ms);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind, LockError::Kind::Busy);
}

TEST_F(DeviceLockTest, ALockFileThatCannotBeCreatedIsAnIoFailureAtOnce) {
  ASSERT_TRUE(acquire_device_lock(dir_, 0ms));
  Frozen frozen(dir_, dir_);
  if (!frozen.works()) GTEST_SKIP() << "no way to make a directory unwritable here";
  auto taken = acquire_device_lock(dir_, 60s);  // returns at once, not after the wait
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind, LockError::Kind::Io);
  EXPECT_FALSE(taken.error().message.empty());
}

TEST_F(DeviceLockTest, LinksAndForeignVaultsAreRefusedNotFollowed) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(dir_.parent_path());

  fs::create_directory_symlink(elsewhere, dir_);
  auto through_link = acquire_device_lock(dir_, 0ms);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().kind, LockError::Kind::Io);
  EXPECT_FALSE(acquire_device_lock(dir_.string() + "/", 0ms)) << "a trailing slash must not follow it either";
  EXPECT_TRUE(fs::is_empty(elsewhere));
  fs::remove(dir_);

  std::ofstream(dir_) << "a file";
  auto on_file = acquire_device_lock(dir_, 0ms);
  ASSERT_FALSE(on_file);
  EXPECT_EQ(on_file.error().kind, LockError::Kind::Io);
  fs::remove(dir_);

  // A lock file that is a link counts as a held lock; the link's target is never created.
  fs::create_directory(dir_);
  fs::create_symlink(elsewhere / "target", lock_file());
  EXPECT_EQ(acquire_device_lock(dir_, 0ms).error().kind, LockError::Kind::Busy);
  EXPECT_FALSE(fs::exists(elsewhere / "target"));
  fs::remove(lock_file());

  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
    auto foreign = acquire_device_lock(dir_, 0ms);
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().kind, LockError::Kind::Io);
  }
}

}  // namespace
}  // namespace kevra::shared_signin
