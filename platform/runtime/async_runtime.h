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

  // The await of an async task: runs `body` on the blocking pool and, once it ended, `then` with its
  // outcome (a lost task told apart from a result) on a worker thread. No thread waits in between, so
  // a worker that calls this is free for other tasks at once. While the runtime ends, `then` runs on
  // the thread that ends the blocking task instead.
  template <class T>
  void run_blocking_then(std::function<T()> body, std::function<void(Result<T, TaskLost>)> then);

  // Runs `body` on the blocking pool and waits for it. For threads outside the runtime: a worker that
  // waited here would be lost to every other task meanwhile.
  template <class T>
  Result<T, TaskLost> run_blocking(std::function<T()> body);

 private:
  // Type-erased cores: `body` on the pool; the outcome is "" or the loss reason.
  std::string run_blocking_erased(std::function<void()> body);
  void run_blocking_then_erased(std::function<void()> body, std::function<void(const std::string&)> then);

  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with every thread of the runtime
};

namespace detail {

template <class T>
Result<T, TaskLost> blocking_outcome(std::optional<T>& out, const std::string& lost) {
  if (!lost.empty() || !out) return Err(TaskLost{lost.empty() ? "no result" : lost});
  return std::move(*out);
}

}  // namespace detail

template <class T>
void AsyncRuntime::run_blocking_then(std::function<T()> body, std::function<void(Result<T, TaskLost>)> then) {
  auto out = std::make_shared<std::optional<T>>();
  run_blocking_then_erased(
      [out, body = std::move(body)] { out->emplace(body()); },
      [out, then = std::move(then)](const std::string& lost) { then(detail::blocking_outcome(*out, lost)); });
}

template <class T>
Result<T, TaskLost> AsyncRuntime::run_blocking(std::function<T()> body) {
  std::optional<T> out;
  const std::string lost = run_blocking_erased([&] { out.emplace(body()); });
  return detail::blocking_outcome(out, lost);
}

}  // namespace kevra::runtime
