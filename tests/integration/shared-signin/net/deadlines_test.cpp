/*
 * Times requests whose scripted replies stall before the head or before the body, and checks how
 * each one ends and after how long. A case's index names its route and its task, which keeps
 * reply, outcome and expectation matched. A late head surfaces from post_json as Unavailable, a
 * late body from read_reply as BadReply.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "shared-signin/src/net/signin_exchanges.h"
#include "tests/integration/shared-signin/net/signin_net_fixture.h"

namespace kevra::shared_signin {
namespace {

using test::TlsReply;
using test::TlsRoute;

struct DeadlineCase {
  const char* what;
  TlsReply reply;
  std::optional<ReplyError> error;  // none: the body arrives and parses
  // 7.9 leaves slack under the 8 s deadline, and 8.9 under the 3 + 6 = 9 s of the slow case. The
  // 12 s ceiling is far below the 30 s stalls, so sitting one out fails the test.
  double min_seconds;
  double max_seconds;
};

struct Outcome {
  std::optional<ReplyError> error;
  double seconds;
};

// The waits are 8 s each, so the cases run side by side.
TEST_F(SigninNetTest, HeadAndBodyEachHaveTheirOwnEightSecondDeadline) {
  const std::vector<DeadlineCase> cases = {
      {"no reply head", TlsReply{200, {}, "{}", 30, 0}, ReplyError::Unavailable, 7.9, 12},
      {"body stalls after the head", TlsReply{200, {}, "{}", 0, 30}, ReplyError::BadReply, 7.9, 12},
      // 3 s to the head and 6 s more for the body: over 8 s in all, but within each deadline.
      {"slow head, then slow body", TlsReply{200, {}, "{}", 3, 6}, std::nullopt, 8.9, 12},
  };
  std::vector<TlsRoute> routes;
  for (size_t i = 0; i < cases.size(); ++i) {
    routes.push_back(TlsRoute{"POST", "/deadline/" + std::to_string(i), {cases[i].reply}});
  }
  serve(routes);
  const auto http = client();

  // Declared after http: futures from std::async block in their destructor, so every task ends
  // before the client it references is destroyed.
  std::vector<std::future<Outcome>> running;
  for (size_t i = 0; i < cases.size(); ++i) {
    // The index is copied because the loop moves on while the task runs.
    running.push_back(std::async(std::launch::async, [&http, i] {
      const auto start = std::chrono::steady_clock::now();
      auto reply = post_json(*http, "/deadline/" + std::to_string(i), nlohmann::json::object());
      if (!reply) return Outcome{reply.error(), seconds_since(start)};
      auto value = read_reply(std::move(*reply));
      return Outcome{value ? std::nullopt : std::optional(value.error()), seconds_since(start)};
    }));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Collecting in order does not distort the times, since each task measured its own.
    const Outcome outcome = running[i].get();
    EXPECT_EQ(outcome.error, cases[i].error);
    EXPECT_GE(outcome.seconds, cases[i].min_seconds);
    EXPECT_LT(outcome.seconds, cases[i].max_seconds);
  }
}

}  // namespace
}  // namespace kevra::shared_signin
