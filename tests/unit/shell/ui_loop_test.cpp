#include "platform/shell/ui_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kevra::shell::detail {
namespace {

// This test's thread is the UI thread; no loop runs, so nobody owns its context (as between the end
// of the loop and the shell's shut-down).
TEST(UiLoop, PostFromAnotherThreadRunsLaterOnTheUiThreadOnly) {
  auto loop = std::make_shared<UiLoop>();
  std::vector<std::thread::id> ran_on;
  std::thread worker([&] { EXPECT_TRUE(loop->post([&] { ran_on.push_back(std::this_thread::get_id()); })); });
  worker.join();
  EXPECT_TRUE(ran_on.empty()) << "ran on the posting thread";

  for (int i = 0; i < 100 && ran_on.empty(); ++i) g_main_context_iteration(nullptr, FALSE);
  ASSERT_EQ(ran_on.size(), 1u);
  EXPECT_EQ(ran_on[0], std::this_thread::get_id());
}

TEST(UiLoop, PostOnTheUiThreadRunsAtOnceAndAfterShutDownFails) {
  auto loop = std::make_shared<UiLoop>();
  bool ran = false;
  ASSERT_TRUE(loop->post([&] { ran = true; }));
  EXPECT_TRUE(ran);

  bool cancelled = false;
  std::thread worker(
      [&] { EXPECT_TRUE(loop->post([] { ADD_FAILURE() << "ran after shut-down"; }, [&] { cancelled = true; })); });
  worker.join();
  loop->shut_down();
  EXPECT_TRUE(cancelled);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(loop->post([] {}));
}

}  // namespace
}  // namespace kevra::shell::detail
