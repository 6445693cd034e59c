/*
 * Checks lock_is_stale against one fixed modification time and a table of ages, so no file or real
 * waiting is involved.
 */
#include <gtest/gtest.h>

#include "shared-signin/src/net/device_lock.h"

namespace kevra::shared_signin {
namespace {

using namespace std::chrono_literals;

TEST(DeviceLockRule, StaleOnlyStrictlyAfterTheLeaseAndNeverInTheFuture) {
  const auto modified = std::chrono::system_clock::time_point(1700000000s);
  const std::pair<std::chrono::nanoseconds, bool> cases[] = {
      {0ns, false},      {19s, false},  {20s, false},  {20s + 1ns, true},
      {20s + 1ms, true}, {3600s, true}, {-1ns, false}, {-3600s, false},
  };
  for (const auto& [age, stale] : cases) {
    // The cast goes to the system clock's own tick; on a clock coarser than a nanosecond, 20s +
    // 1ns would be cut to 20s and that case would fail.
    EXPECT_EQ(lock_is_stale(modified + std::chrono::duration_cast<std::chrono::system_clock::duration>(age), modified),
              stale)
        << age.count() << " ns";
  }
}

}  // namespace
}  // namespace kevra::shared_signin
