#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared-signin/src/net/signin_exchanges.h"
#include "tests/integration/shared-signin/net/signin_net_fixture.h"

namespace kevra::shared_signin {
namespace {

using nlohmann::json;

struct ReplyCase {
  int status;
  std::string body;
  std::optional<ReplyError> error;  // none: the body parses to `value`
  json value = nullptr;
};

// A body that would take 30 s to arrive: a classification that does not read it answers at once.
constexpr double kLateBody = 30;

TEST_F(SigninNetTest, ReadReplyClassifiesEveryStatusClassAndBody) {
  const std::vector<ReplyCase> cases = {
      {200, R"({"a":1})", std::nullopt, json{{"a", 1}}},
      {201, " \t[1,\"x\"]\r\n", std::nullopt, json::array({1, "x"})},
      {299, R"("bare")", std::nullopt, json("bare")},
      {200, "", ReplyError::BadReply},
      {200, "not json", ReplyError::BadReply},
      {200, R"({"a":1} {"b":2})", ReplyError::BadReply},
      {200, R"({"a":1)", ReplyError::BadReply},
      {200, "\xEF\xBB\xBF{\"a\":1}", ReplyError::BadReply},
      {204, "", ReplyError::BadReply},
      {301, "", ReplyError::Unavailable},
      {401, R"({"ticket":"0123456789abcdef"})", ReplyError::Refused},
      {403, "", ReplyError::Refused},
      {404, R"({"a":1})", ReplyError::Unavailable},
      {429, "", ReplyError::Unavailable},
      {500, R"({"a":1})", ReplyError::Unavailable},
      {503, "", ReplyError::Unavailable},
  };
  std::vector<test::TlsRoute> routes;
  for (size_t i = 0; i < cases.size(); ++i) {
    auto route = test::TlsRoute::reply("/case/" + std::to_string(i), cases[i].status, cases[i].body);
    if (cases[i].status == 301) route.replies[0].headers = {{"Location", "https://elsewhere.example/"}};
    if (cases[i].status < 200 || cases[i].status > 299) route.replies[0].delay_body = kLateBody;
    routes.push_back(route);
  }
  serve(routes);
  const auto http = client();

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("status " + std::to_string(cases[i].status) + " body " + cases[i].body);
    const auto start = std::chrono::steady_clock::now();
    auto reply = post_json(*http, "/case/" + std::to_string(i), json::object());
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->status(), cases[i].status);
    auto result = read_reply(std::move(*reply));
    if (cases[i].error) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), *cases[i].error);
    } else {
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(*result, cases[i].value);
    }
    EXPECT_LT(seconds_since(start), 5.0);  // never waits for a body it does not read
  }
  EXPECT_EQ(server().requests().size(), cases.size());  // one request each: no redirect followed
}

}  // namespace
}  // namespace kevra::shared_signin
