// The hand-off of work to the GTK main loop's thread: posting closures from any thread, and calls that
// wait for their outcome. A call made on the UI thread itself runs inline, so it never waits on itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/result.h"

typedef struct _GMainContext GMainContext;

namespace kevra::shell::detail {

inline constexpr const char* kLoopGone = "the event loop is not running";

class UiLoop : public std::enable_shared_from_this<UiLoop> {
 public:
  UiLoop();

  bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }

  // Queues `run` for the UI thread. When the loop ends before it ran, `cancel` runs instead (on the
  // thread that ends the loop). Fails at once when the loop has ended already. From another thread
  // `run` always runs later on the UI thread, never on the caller. Posted on the UI thread itself, the
  // oldest queued task runs at once, before post returns (also before the loop runs): the order of
  // posts is kept, but the caller must not hold a lock that `run` takes.
  Status post(std::function<void()> run, std::function<void()> cancel = {});

  // Runs `fn` on the UI thread and gives its outcome: inline on the UI thread, otherwise posted and
  // awaited; fails with kLoopGone when the loop ends first.
  template <class T>
  Result<T, std::string> call(std::function<Result<T, std::string>()> fn) {
    if (on_ui_thread()) return fn();
    auto outcome = std::make_shared<std::promise<Result<T, std::string>>>();
    auto future = outcome->get_future();
    Status posted = post([fn = std::move(fn), outcome] { outcome->set_value(fn()); },
                         [outcome] { outcome->set_value(Err(std::string(kLoopGone))); });
    if (!posted) return Err(posted.error());
    return future.get();
  }
  Status call_status(std::function<Status()> fn);

  // Like call, for work that completes later on the UI thread: `start` gets a completion to call
  // once. On the UI thread the work is started and not awaited.
  Status call_later(std::function<void(std::function<void(Status)>)> start);

  // Ends the hand-off: queued closures are cancelled, later posts fail.
  void shut_down();
  bool alive() const { return alive_.load(); }

 private:
  struct Task {
    std::function<void()> run;
    std::function<void()> cancel;
  };
  void run_next();

  std::thread::id ui_thread_;
  GMainContext* ui_context_;  // the default context, which the UI thread's loop runs
  std::atomic<bool> alive_{true};
  std::mutex mu_;
  std::deque<Task> queue_;
  // Completions of started call_later work, ended with kLoopGone by shut_down.
  std::uint64_t next_in_flight_ = 0;
  std::map<std::uint64_t, std::function<void(Status)>> in_flight_;
};

}  // namespace kevra::shell::detail
