// The sign-out's logic over a fake credential store in memory; the lock and stamp are real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "shared-signin/src/net/shared_sign_out.h"
#include "shared-signin/src/net/signin_clock.h"
#include "shared-signin/src/net/signout_stamp.h"
#include "tests/unit/shared-signin/net/vault_fixture.h"

namespace kevra::shared_signin {
namespace {

using test::VaultTest;
namespace fs = std::filesystem;

const char kRecordText[] = R"({"v":1,"user_id":"user-1","refresh_token":"abcdefghijklmnop","updated_at":5})";

class SharedSignOut : public VaultTest {
 protected:
  // Looks at the directory entry itself, so a symbolic link counts as a lock left behind even if
  // its target is missing.
  bool lock_left() const { return fs::exists(fs::symlink_status(vault_.dir / "device.lock")); }
  bool stamp_written() const { return fs::exists(vault_.dir / "signed-out-at"); }
};

TEST_F(SharedSignOut, RemovesTheRecordAndAdvancesTheStamp) {
  store_->entries[entry_key()] = kRecordText;
  const auto before = now_unix_ms();
  auto removed = shared_sign_out(vault_);
  ASSERT_TRUE(removed);
  // Success of the call and the answer are separate: the value inside tells whether a valid record
  // was there to remove.
  EXPECT_TRUE(*removed);
  EXPECT_TRUE(store_->entries.empty());
  EXPECT_GE(read_signed_out_at(vault_.dir), before);
  EXPECT_FALSE(lock_left());
}

TEST_F(SharedSignOut, WithoutARecordAnswersFalseAndStillAdvancesTheStamp) {
  auto first = shared_sign_out(vault_);
  ASSERT_TRUE(first);
  EXPECT_FALSE(*first);
  const auto stamp = read_signed_out_at(vault_.dir);
  EXPECT_GT(stamp, 0);
  // Back to back, within the same millisecond: each stamp still exceeds the one before.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(shared_sign_out(vault_));
  // Each of the five calls adds at least 1 even if the clock has not moved, so the stamp has grown
  // by 5 or more.
  EXPECT_GE(read_signed_out_at(vault_.dir), stamp + 5);
}

TEST_F(SharedSignOut, AStampInTheFutureMovesOnByOne) {
  // No sign-out has run yet in this test, so the directory for the stamp is made here.
  fs::create_directories(vault_.dir);
  // One day ahead, in milliseconds.
  const std::int64_t future = now_unix_ms() + 86'400'000;
  write_signed_out_at(vault_.dir, future);
  ASSERT_TRUE(shared_sign_out(vault_));
  // The clock is behind the stamp, so the old stamp plus one wins over the current time; otherwise
  // the stamp would go backwards.
  EXPECT_EQ(read_signed_out_at(vault_.dir), future + 1);

  // There is no larger value to move on to, so the stamp has to stay where it is.
  write_signed_out_at(vault_.dir, std::numeric_limits<std::int64_t>::max());
  ASSERT_TRUE(shared_sign_out(vault_));
  EXPECT_EQ(read_signed_out_at(vault_.dir), std::numeric_limits<std::int64_t>::max()) << "no wrap-around";
}

TEST_F(SharedSignOut, AStoredTextThatIsNoRecordIsDeletedAndAnswersFalse) {
  store_->entries[entry_key()] = "not a record";
  auto removed = shared_sign_out(vault_);
  ASSERT_TRUE(removed);
  // False although an entry was deleted: the answer is about a valid record, not about whatever
  // text was stored.
  EXPECT_FALSE(*removed);
  EXPECT_TRUE(store_->entries.empty());
}

TEST_F(SharedSignOut, StoreFailuresAreNoVaultAndWriteNoStamp) {
  store_->entries[entry_key()] = kRecordText;
  store_->get_error = "unreadable";
  auto unreadable = shared_sign_out(vault_);
  ASSERT_FALSE(unreadable);
  // The store's own words, "unreadable", are not passed on; reading and removing failures both
  // come out as the same error.
  EXPECT_EQ(unreadable.error(), SigninError::no_vault());
  EXPECT_EQ(store_->entries.count(entry_key()), 1u);

  // With reading working again, the second sign-out gets as far as the removal and fails there.
  store_->get_error.reset();
  store_->remove_error = "locked";
  auto undeletable = shared_sign_out(vault_);
  ASSERT_FALSE(undeletable);
  EXPECT_EQ(undeletable.error().word(), "no-vault");

  EXPECT_FALSE(stamp_written());
  EXPECT_FALSE(lock_left());
}

TEST_F(SharedSignOut, AHeldLockIsBusyAndTouchesNothing) {
  fs::create_directories(vault_.dir);
  // A lock made just now is far younger than the 20 seconds after which one counts as stale, so it
  // must be respected.
  std::ofstream(vault_.dir / "device.lock") << "1";
  store_->entries[entry_key()] = kRecordText;
  auto busy = shared_sign_out(vault_);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().word(), "busy");
  // No call at all, not even a read, shows that the lock is taken before the store is used.
  EXPECT_EQ(store_->calls, 0);
  EXPECT_FALSE(stamp_written());
  EXPECT_TRUE(lock_left()) << "another holder's lock is not removed";
}

}  // namespace
}  // namespace kevra::shared_signin
