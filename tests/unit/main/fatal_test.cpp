#include "platform/os/fatal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kevra::os {
namespace {

struct ReportsUnwinding {
  ~ReportsUnwinding() { std::fputs("unwound\n", stderr); }
};

// From a second thread, with an atexit handler and a live object whose destructor writes: only the
// message may reach standard error, and the process must die of SIGABRT.
void fatal_from_a_thread() {
  std::atexit([] { std::fputs("atexit ran\n", stderr); });
  std::signal(SIGABRT, [](int) { std::fputs("handler ran\n", stderr); });
  ReportsUnwinding local;
  std::thread([] { fatal("unable to create thread with 8MiB stack: test"); }).join();
}

TEST(FatalDeathTest, WritesTheMessageAndAbortsWithoutCleanUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fatal_from_a_thread(), testing::KilledBySignal(SIGABRT),
              "^unable to create thread with 8MiB stack: test\n$");
}

}  // namespace
}  // namespace kevra::os
