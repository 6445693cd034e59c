#include "platform/runtime/async_runtime.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <future>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace kevra::runtime {
namespace {

std::string describe_exception(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return std::string("the task failed: ") + e.what();
  } catch (...) {
    return "the task failed";
  }
}

// How long an idle blocking thread waits for more work before it ends.
constexpr auto kBlockingIdle = std::chrono::seconds(10);

}  // namespace

struct AsyncRuntime::Impl {
  // A blocking task: `run` gives its outcome ("" or the loss reason) to the waiting caller.
  struct BlockingTask {
    std::function<void()> body;
    std::promise<std::string> outcome;
  };

  std::mutex mu;
  std::condition_variable workers_wake;
  std::condition_variable blocking_wake;
  bool stopping = false;

  std::deque<std::function<void()>> worker_queue;
  std::vector<std::thread> workers;

  std::deque<BlockingTask> blocking_queue;
  std::list<std::thread> blocking_threads;
  std::vector<std::thread::id> finished_blocking;  // ended threads, joined by the next submitter
  unsigned max_blocking = 1;
  unsigned blocking_idle = 0;

  void worker_loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mu);
        workers_wake.wait(lock, [&] { return stopping || !worker_queue.empty(); });
        if (stopping) return;
        task = std::move(worker_queue.front());
        worker_queue.pop_front();
      }
      try {
        task();
      } catch (...) {
        // A task has no one to report to; say so once instead of losing it silently.
        std::fprintf(stderr, "async task ended with an error: %s\n",
                     describe_exception(std::current_exception()).c_str());
      }
    }
  }

  void blocking_loop() {
    std::unique_lock lock(mu);
    for (;;) {
      ++blocking_idle;
      bool woke = blocking_wake.wait_for(lock, kBlockingIdle, [&] { return stopping || !blocking_queue.empty(); });
      --blocking_idle;
      if (stopping) return;
      if (!woke) {
        // Idle too long: end this thread; it is joined later by whoever touches the pool next.
        finished_blocking.push_back(std::this_thread::get_id());
        return;
      }
      BlockingTask task = std::move(blocking_queue.front());
      blocking_queue.pop_front();
      lock.unlock();
      std::string lost;
      try {
        task.body();
      } catch (...) {
        lost = describe_exception(std::current_exception());
      }
      task.outcome.set_value(std::move(lost));
      lock.lock();
    }
  }

  // With the lock held: joins threads that ended while idle.
  void reap_finished_blocking() {
    for (auto id : finished_blocking) {
      for (auto it = blocking_threads.begin(); it != blocking_threads.end(); ++it) {
        if (it->get_id() == id) {
          it->join();  // already returned from its loop, so this does not wait long
          blocking_threads.erase(it);
          break;
        }
      }
    }
    finished_blocking.clear();
  }
};

AsyncRuntime::AsyncRuntime(unsigned worker_threads, unsigned max_blocking_threads) : impl_(std::make_shared<Impl>()) {
  impl_->max_blocking = max_blocking_threads == 0 ? 1 : max_blocking_threads;
  if (worker_threads == 0) worker_threads = 1;
  impl_->workers.reserve(worker_threads);
  for (unsigned i = 0; i < worker_threads; ++i) {
    impl_->workers.emplace_back([impl = impl_] { impl->worker_loop(); });
  }
}

// Every thread of the runtime holds the shared state, so a runtime destroyed on one of its own threads
// (a task dropping the last owner) detaches that thread, which then ends on state that still exists.
AsyncRuntime::~AsyncRuntime() {
  std::deque<Impl::BlockingTask> dropped;
  {
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
    impl_->worker_queue.clear();
    dropped.swap(impl_->blocking_queue);
  }
  for (auto& task : dropped) task.outcome.set_value("the task was cancelled");
  impl_->workers_wake.notify_all();
  impl_->blocking_wake.notify_all();
  for (auto& t : impl_->workers) {
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
  for (auto& t : impl_->blocking_threads) {
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
}

void AsyncRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopping) return;
    impl_->worker_queue.push_back(std::move(task));
  }
  impl_->workers_wake.notify_one();
}

std::string AsyncRuntime::run_blocking_erased(std::function<void()> body) {
  std::future<std::string> outcome;
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopping) return "the runtime is shutting down";
    impl_->reap_finished_blocking();
    Impl::BlockingTask task{std::move(body), {}};
    outcome = task.outcome.get_future();
    impl_->blocking_queue.push_back(std::move(task));
    if (impl_->blocking_idle < impl_->blocking_queue.size() && impl_->blocking_threads.size() < impl_->max_blocking) {
      impl_->blocking_threads.emplace_back([impl = impl_] { impl->blocking_loop(); });
    }
  }
  impl_->blocking_wake.notify_one();
  return outcome.get();
}

}  // namespace kevra::runtime
