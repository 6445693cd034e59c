// How the commands get their blocking body's outcome from the pool, and the words of the service's
// failure kinds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "src/signin/signin_command_front.h"

namespace kevra::signin {
namespace {

using shared_signin::ReplyError;

std::string word_of(const SigninOutcome& outcome) { return outcome ? "" : outcome.error().word(); }

TEST(BlockingPool, GivesTheBodysOutcomeAndWorkerForALostTask) {
  runtime::AsyncRuntime runtime(1, 2);
  EXPECT_EQ(on_blocking_pool(runtime, [] { return SigninOutcome(true); }).value_or(false), true);
  EXPECT_EQ(word_of(on_blocking_pool(runtime, [] { return SigninOutcome(Err(shared_signin::SigninError::busy())); })),
            "busy");
  EXPECT_EQ(word_of(on_blocking_pool(runtime, []() -> SigninOutcome { throw std::runtime_error("lost"); })), "worker");
  EXPECT_EQ(word_of(on_blocking_pool(shell::InvokeCall{}, [] { return SigninOutcome(true); })), "worker")
      << "a call without a runtime cannot run its body";
}

TEST(BlockingPool, ServiceFailuresHaveTheCommandsWords) {
  EXPECT_EQ(signin_error_of(ReplyError::Refused), shared_signin::SigninError::refused());
  EXPECT_EQ(signin_error_of(ReplyError::Unavailable).word(), "unavailable");
  EXPECT_EQ(signin_error_of(ReplyError::BadReply).word(), "bad-reply");
}

}  // namespace
}  // namespace kevra::signin
