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

void run_task(const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    // A task has no one to report to; say so once instead of losing it silently.
    std::fprintf(stderr, "async task ended with an error: %s\n", describe_exception(std::current_exception()).c_str());
  }
}

}  // namespace

struct AsyncRuntime::Impl : std::enable_shared_from_this<Impl> {
  // A blocking task and who learns its outcome ("" or the loss reason): `done`, on the thread that knows
  // it, or on a worker when the task is awaited.
  struct BlockingTask {
    std::function<void()> body;
    std::function<void(const std::string&)> done;
    bool resume_on_worker = false;
  };

  std::mutex mu;
  std::condition_variable workers_wake;
  std::condition_variable blocking_wake;
  bool stopping = false;

  // A worker's task; `resumes` marks the rest of an awaiting task, which must run even when the
  // runtime ends (plain tasks that never started are dropped then).
  struct WorkerTask {
    std::function<void()> run;
    bool resumes = false;
  };
  std::deque<WorkerTask> worker_queue;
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
        task = std::move(worker_queue.front().run);
        worker_queue.pop_front();
      }
      run_task(task);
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
      run(std::move(task));  // the task and what it holds are gone before the lock is taken again
      lock.lock();
    }
  }

  void run(BlockingTask task) {
    std::string lost;
    try {
      task.body();
    } catch (...) {
      lost = describe_exception(std::current_exception());
    }
    task.body = nullptr;
    finish(std::move(task), std::move(lost));
  }

  void finish(BlockingTask task, std::string lost) {
    if (!task.resume_on_worker) return task.done(lost);
    resume_on_worker([done = std::move(task.done), lost = std::move(lost)] { done(lost); });
  }

  // Without the lock: queues `continuation` for a worker, or runs it here when the runtime is ending
  // (no worker takes tasks any more, and the continuation still has to answer).
  void resume_on_worker(std::function<void()> continuation) {
    {
      std::lock_guard lock(mu);
      if (!stopping) {
        worker_queue.push_back({std::move(continuation), /*resumes=*/true});
        workers_wake.notify_one();
        return;
      }
    }
    continuation();
  }

  // Without the lock: queues `task` for the pool, with a new thread when none is idle and the limit
  // allows; a runtime that is ending gives the loss at once.
  void submit(BlockingTask task) {
    {
      std::lock_guard lock(mu);
      if (!stopping) {
        reap_finished_blocking();
        blocking_queue.push_back(std::move(task));
        if (blocking_idle < blocking_queue.size() && blocking_threads.size() < max_blocking) {
          blocking_threads.emplace_back([impl = shared_from_this()] { impl->blocking_loop(); });
        }
        blocking_wake.notify_one();
        return;
      }
    }
    finish(std::move(task), "the runtime is shutting down");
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
  std::deque<Impl::WorkerTask> unstarted;
  std::deque<Impl::BlockingTask> dropped;
  {
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
    unstarted.swap(impl_->worker_queue);
    dropped.swap(impl_->blocking_queue);
  }
  for (auto& task : unstarted) {
    if (task.resumes) run_task(task.run);
  }
  unstarted.clear();
  for (auto& task : dropped) impl_->finish(std::move(task), "the task was cancelled");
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
    impl_->worker_queue.push_back({std::move(task)});
  }
  impl_->workers_wake.notify_one();
}

std::string AsyncRuntime::run_blocking_erased(std::function<void()> body) {
  // Shared with the task, which may still hold it after the caller has its outcome and returned.
  auto outcome = std::make_shared<std::promise<std::string>>();
  auto lost = outcome->get_future();
  impl_->submit({std::move(body), [outcome](const std::string& reason) { outcome->set_value(reason); }});
  return lost.get();
}

void AsyncRuntime::run_blocking_then_erased(std::function<void()> body, std::function<void(const std::string&)> then) {
  impl_->submit({std::move(body), std::move(then), /*resume_on_worker=*/true});
}

}  // namespace kevra::runtime
