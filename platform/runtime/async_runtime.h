// The async runtime: worker threads for async command bodies and a blocking pool for work that waits
// on the network, the disk or the credential store.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/result.h"

namespace kevra::runtime {

// A blocking task that failed (threw) or was dropped before it gave a result.
struct TaskLost {
  std::string reason;
};

class AsyncRuntime {
 public:
  AsyncRuntime(unsigned worker_threads, unsigned max_blocking_threads);
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  // Runs `task` on a worker thread. Nobody waits for it or cancels it.
  void spawn(std::function<void()> task);

  // Runs `body` on the blocking pool and waits for it; a lost task is told apart from a result.
  template <class T>
  Result<T, TaskLost> run_blocking(std::function<T()> body);

 private:
  // Type-erased core of run_blocking: runs `body` on the pool, waits, gives "" or the loss reason.
  std::string run_blocking_erased(std::function<void()> body);

  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with every thread of the runtime
};

template <class T>
Result<T, TaskLost> AsyncRuntime::run_blocking(std::function<T()> body) {
  std::optional<T> out;
  std::string lost = run_blocking_erased([&] { out.emplace(body()); });
  if (!lost.empty() || !out) return Err(TaskLost{lost.empty() ? "no result" : lost});
  return std::move(*out);
}

}  // namespace kevra::runtime
