// How the commands get their blocking body's outcome from the pool, and the words of the service's
// failure kinds.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

#include "src/signin/signin_command_front.h"

namespace kevra::signin {
namespace {

using shared_signin::ReplyError;
using shared_signin::SigninError;

std::string word_of(const SigninOutcome& outcome) { return outcome ? "" : outcome.error().word(); }

// What on_blocking_pool hands on to its continuation, waited for here.
template <class Runner>
SigninOutcome awaited(Runner&& runner, std::function<SigninOutcome()> body) {
  auto outcome = std::make_shared<std::promise<SigninOutcome>>();
  auto future = outcome->get_future();
  on_blocking_pool(std::forward<Runner>(runner), std::move(body),
                   [outcome](const SigninOutcome& got) { outcome->set_value(got); });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Err(SigninError::other("never"));
  return future.get();
}

TEST(BlockingPool, GivesTheBodysOutcomeAndWorkerForALostTask) {
  runtime::AsyncRuntime runtime(1, 2);
  EXPECT_EQ(awaited(runtime, [] { return SigninOutcome(true); }).value_or(false), true);
  EXPECT_EQ(word_of(awaited(runtime, [] { return SigninOutcome(Err(SigninError::busy())); })), "busy");
  EXPECT_EQ(word_of(awaited(runtime, []() -> SigninOutcome { throw std::runtime_error("lost"); })), "worker");
  EXPECT_EQ(word_of(awaited(shell::InvokeCall{}, [] { return SigninOutcome(true); })), "worker")
      << "a call without a runtime cannot run its body";
}

TEST(BlockingPool, ServiceFailuresHaveTheCommandsWords) {
  EXPECT_EQ(signin_error_of(ReplyError::Refused), SigninError::refused());
  EXPECT_EQ(signin_error_of(ReplyError::Unavailable).word(), "unavailable");
  EXPECT_EQ(signin_error_of(ReplyError::BadReply).word(), "bad-reply");
}

}  // namespace
}  // namespace kevra::signin
