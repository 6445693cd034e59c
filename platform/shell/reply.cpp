#include <atomic>

#include "platform/shell/invoke.h"

namespace kevra::shell {

struct Reply::State {
  Sink sink;
  std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Reply::resolve(const Json& value) const {
  if (!state_ || state_->answered.exchange(true)) return;
  // Invalid UTF-8 in a text value must not throw here: it is replaced, as a page would see it.
  Sink sink = std::move(state_->sink);  // answered: the sink's resources go with the answer
  if (sink) sink(true, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Reply::reject(std::string text) const {
  if (!state_ || state_->answered.exchange(true)) return;
  Sink sink = std::move(state_->sink);
  if (sink) sink(false, std::move(text));
}

bool Reply::answered() const { return state_ && state_->answered.load(); }

}  // namespace kevra::shell
