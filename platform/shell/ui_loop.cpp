#include "platform/shell/ui_loop.h"

#include <glib.h>

namespace kevra::shell::detail {

UiLoop::UiLoop() : ui_thread_(std::this_thread::get_id()), ui_context_(g_main_context_default()) {}

Status UiLoop::post(std::function<void()> run, std::function<void()> cancel) {
  {
    std::lock_guard lock(mu_);
    if (!alive_.load()) return Err(std::string(kLoopGone));
    queue_.push_back(Task{std::move(run), std::move(cancel)});
  }
  // On the UI thread the oldest queued task runs at once, so the order of posts is kept.
  if (on_ui_thread()) {
    run_next();
    return {};
  }
  // Elsewhere through an idle source on the UI thread's context, never inline: a context that no
  // thread owns (before the loop runs, after it ended) would otherwise run the task on the caller.
  // One source per task; each runs the oldest queued task.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::shared_ptr<UiLoop>*>(data))->run_next();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<UiLoop>(shared_from_this()),
      [](gpointer data) { delete static_cast<std::shared_ptr<UiLoop>*>(data); });
  g_source_attach(source, ui_context_);
  g_source_unref(source);
  return {};
}

void UiLoop::run_next() {
  Task task;
  {
    std::lock_guard lock(mu_);
    if (queue_.empty()) return;  // cancelled by shut_down
    task = std::move(queue_.front());
    queue_.pop_front();
  }
  if (task.run) task.run();
}

Status UiLoop::call_status(std::function<Status()> fn) {
  if (on_ui_thread()) return fn();
  auto outcome = std::make_shared<std::promise<Status>>();
  auto future = outcome->get_future();
  Status posted = post([fn = std::move(fn), outcome] { outcome->set_value(fn()); },
                       [outcome] { outcome->set_value(Err(std::string(kLoopGone))); });
  if (!posted) return posted;
  return future.get();
}

Status UiLoop::call_later(std::function<void(std::function<void(Status)>)> start) {
  if (on_ui_thread()) {
    start([](Status) {});
    return {};
  }
  auto outcome = std::make_shared<std::promise<Status>>();
  auto once = std::make_shared<std::once_flag>();
  auto settle = [outcome, once](Status status) {
    std::call_once(*once, [&] { outcome->set_value(std::move(status)); });
  };
  std::uint64_t id;
  {
    std::lock_guard lock(mu_);
    if (!alive_.load()) return Err(std::string(kLoopGone));
    id = next_in_flight_++;
    in_flight_.emplace(id, settle);
  }
  auto complete = [self = shared_from_this(), id, settle](Status status) {
    {
      std::lock_guard lock(self->mu_);
      self->in_flight_.erase(id);
    }
    settle(std::move(status));
  };
  auto future = outcome->get_future();
  Status posted = post([start = std::move(start), complete] { start(complete); },
                       [complete] { complete(Err(std::string(kLoopGone))); });
  if (!posted) complete(posted);
  return future.get();
}

void UiLoop::shut_down() {
  std::deque<Task> cancelled;
  std::map<std::uint64_t, std::function<void(Status)>> unfinished;
  {
    std::lock_guard lock(mu_);
    alive_.store(false);
    cancelled.swap(queue_);
    unfinished.swap(in_flight_);
  }
  for (auto& task : cancelled) {
    if (task.cancel) task.cancel();
  }
  for (auto& [id, settle] : unfinished) settle(Err(std::string(kLoopGone)));
}

}  // namespace kevra::shell::detail
