#include "platform/runtime/async_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace kevra::runtime {
namespace {

TEST(AsyncRuntime, RunBlockingTellsALostTaskFromAResult) {
  AsyncRuntime runtime(1, 2);
  auto value = runtime.run_blocking<int>([] { return 41 + 1; });
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 42);

  auto thrown = runtime.run_blocking<int>([]() -> int { throw std::runtime_error("disk gone"); });
  ASSERT_FALSE(thrown.ok());
  EXPECT_EQ(thrown.error().reason, "the task failed: disk gone");

  auto odd = runtime.run_blocking<int>([]() -> int { throw 7; });
  ASSERT_FALSE(odd.ok());
  EXPECT_EQ(odd.error().reason, "the task failed");

  // The pool survives a failed task.
  auto after = runtime.run_blocking<std::string>([] { return std::string("still here"); });
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(*after, "still here");
}

TEST(AsyncRuntime, BlockingTasksRunSideBySideUpToTheLimit) {
  AsyncRuntime runtime(1, 3);
  std::mutex mu;
  std::condition_variable cv;
  int inside = 0;
  int most = 0;
  bool three_seen = false;
  auto body = [&] {
    std::unique_lock lock(mu);
    most = std::max(most, ++inside);
    three_seen = three_seen || inside >= 3;
    cv.notify_all();
    // Holds until three were inside at once, or gives up after a while.
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return three_seen; });
    --inside;
    return 0;
  };
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) callers.emplace_back([&] { (void)runtime.run_blocking<int>(body); });
  for (auto& t : callers) t.join();
  EXPECT_EQ(most, 3);
}

// Tasks that await slow blocking work, more of them than there are workers: the workers stay free for
// other tasks meanwhile, the pool keeps its limit, and each task goes on on a worker once its work is done.
TEST(AsyncRuntime, AwaitingTasksLeaveTheWorkersToOthers) {
  constexpr int kAwaiting = 6;
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::mutex mu;
  std::condition_variable cv;
  int inside = 0, most = 0, resumed = 0, on_a_blocking_thread = 0;
  std::set<std::thread::id> blocking_threads;
  AsyncRuntime runtime(2, 3);  // ends before the state its tasks use
  for (int i = 0; i < kAwaiting; ++i) {
    runtime.spawn([&, i] {
      runtime.run_blocking_then<int>(
          [&, i] {
            {
              std::lock_guard lock(mu);
              most = std::max(most, ++inside);
              blocking_threads.insert(std::this_thread::get_id());
              cv.notify_all();
            }
            gate.wait();
            std::lock_guard lock(mu);
            --inside;
            return i;
          },
          [&, i](Result<int, TaskLost> done) {
            std::lock_guard lock(mu);
            EXPECT_EQ(done.value_or(-1), i);
            on_a_blocking_thread += blocking_threads.count(std::this_thread::get_id()) > 0;
            ++resumed;
            cv.notify_all();
          });
    });
  }
  {
    // The pool's limit of bodies is held at the gate, the others wait for a blocking thread.
    std::unique_lock lock(mu);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return inside == 3; }));
  }
  // And still an unrelated task is answered.
  std::promise<void> other;
  auto other_ran = other.get_future();
  runtime.spawn([&] { other.set_value(); });
  EXPECT_EQ(other_ran.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "the awaiting tasks hold the workers";

  open.set_value();
  std::unique_lock lock(mu);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return resumed == kAwaiting; }));
  EXPECT_EQ(most, 3) << "the blocking pool's limit";
  EXPECT_EQ(on_a_blocking_thread, 0) << "a task goes on on a worker, not on the pool";
}

TEST(AsyncRuntime, SpawnRunsOnWorkerThreadsAndSurvivesAThrowingTask) {
  std::atomic<int> done{0};
  std::mutex mu;
  std::set<std::thread::id> threads;
  {
    AsyncRuntime runtime(2, 1);
    runtime.spawn([] { throw std::runtime_error("ignored"); });
    for (int i = 0; i < 20; ++i) {
      runtime.spawn([&] {
        {
          std::lock_guard lock(mu);
          threads.insert(std::this_thread::get_id());
        }
        ++done;
      });
    }
    for (int i = 0; i < 500 && done.load() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(done.load(), 20);
  EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

// Queued blocking work is dropped when the runtime ends: a waiting caller and an awaiting task both
// learn it, and work that ran to its end still gives its result to the task that awaits it.
TEST(AsyncRuntime, QueuedBlockingTaskIsLostWhenTheRuntimeEnds) {
  auto runtime = std::make_unique<AsyncRuntime>(1, 1);
  AsyncRuntime* pool = runtime.get();
  std::mutex gate;
  gate.lock();
  std::promise<Result<int, TaskLost>> running_outcome;
  pool->run_blocking_then<int>(
      [&] {
        std::lock_guard hold(gate);
        return 1;
      },
      [&](Result<int, TaskLost> done) { running_outcome.set_value(std::move(done)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Result<int, TaskLost> queued = Err(TaskLost{"not run"});
  std::thread second([&] { queued = pool->run_blocking<int>([] { return 2; }); });
  std::promise<Result<int, TaskLost>> awaited_outcome;
  pool->run_blocking_then<int>([] { return 3; },
                               [&](Result<int, TaskLost> done) { awaited_outcome.set_value(std::move(done)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::thread ending([&] { runtime.reset(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  gate.unlock();
  second.join();
  ending.join();
  ASSERT_FALSE(queued.ok());
  EXPECT_EQ(queued.error().reason, "the task was cancelled");
  auto awaited = awaited_outcome.get_future().get();
  ASSERT_FALSE(awaited.ok());
  EXPECT_EQ(awaited.error().reason, "the task was cancelled");
  auto running = running_outcome.get_future().get();
  ASSERT_TRUE(running.ok()) << running.error().reason;
  EXPECT_EQ(*running, 1);
}

// A task that holds the last owner of the runtime (as a command task holds the last application handle)
// ends the runtime on its own worker thread; that worker must still find its state afterwards.
TEST(AsyncRuntime, EndsSafelyOnItsOwnWorkerThread) {
  auto runtime = std::make_shared<AsyncRuntime>(2, 1);
  std::promise<void> released;
  std::shared_future<void> main_released = released.get_future().share();
  std::promise<std::thread::id> ended;
  auto ended_on = ended.get_future();
  runtime->spawn([owner = runtime, main_released, &ended]() mutable {
    main_released.wait();
    owner.reset();  // the last owner: the runtime ends here, on this worker
    ended.set_value(std::this_thread::get_id());
  });
  runtime.reset();
  released.set_value();
  ASSERT_EQ(ended_on.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(ended_on.get(), std::this_thread::get_id());
  // The worker goes back to its loop after the task; give it time to do so (and the sanitizers to see it).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace kevra::runtime
