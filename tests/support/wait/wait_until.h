// Polling for a condition that another process or thread makes true.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kevra::test {

// Asks `ready` until it answers true or `seconds` have passed (it is asked once more at the end);
// gives its last answer.
inline bool wait_until(double seconds, const std::function<bool()>& ready,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(50)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(poll);
  }
  return ready();
}

}  // namespace kevra::test
