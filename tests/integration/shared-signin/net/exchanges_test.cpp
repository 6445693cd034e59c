#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kevra/build_config.h"
#include "shared-signin/src/net/signin_exchanges.h"
#include "tests/integration/shared-signin/net/signin_net_fixture.h"

namespace kevra::shared_signin {
namespace {

using test::TlsRoute;

TEST_F(SigninNetTest, MintTicketSendsTheTicketRequestOfTheService) {
  serve({TlsRoute::reply("/api/sso/ticket", 200, R"({"other":1,"ticket":"0123456789abcdef"})")});
  auto ticket = mint_ticket(*client(), "access-token");
  ASSERT_TRUE(ticket.ok());
  EXPECT_EQ(*ticket, "0123456789abcdef");

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1U);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/sso/ticket");
  EXPECT_EQ(request.body, R"({"panel":"velk-desktop"})");
  EXPECT_EQ(request.header("Host"), build_config::kAppHost);
  EXPECT_EQ(request.header("Authorization"), "Bearer access-token");
  EXPECT_EQ(request.header("User-Agent"), "KevraDesktop-Signin/0.1.0");
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
}

TEST_F(SigninNetTest, MintTicketWantsAStringOfAtLeastSixteenBytes) {
  struct Case {
    std::string body;
    std::optional<std::string> ticket;  // none: BadReply
  };
  const std::vector<Case> cases = {
      {R"({"ticket":"0123456789abcde"})", std::nullopt},
      {R"({"ticket":"0123456789abcdef"})", "0123456789abcdef"},
      {R"({"ticket":" 0123456789abcd "})", " 0123456789abcd "},  // untrimmed
      {"{\"ticket\":\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\"}",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},  // 8 characters, 16 bytes
      {R"({"ticket":1234567890123456789})", std::nullopt},
      {R"({"ticket":null})", std::nullopt},
      {R"({"tickets":"0123456789abcdef"})", std::nullopt},
      {R"(["0123456789abcdef"])", std::nullopt},
      {R"("0123456789abcdef")", std::nullopt},
  };
  const auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    serve({TlsRoute::reply("/api/sso/ticket", 200, c.body)});
    auto ticket = mint_ticket(*http, "access-token");
    if (c.ticket) {
      ASSERT_TRUE(ticket.ok());
      EXPECT_EQ(*ticket, *c.ticket);
    } else {
      ASSERT_FALSE(ticket.ok());
      EXPECT_EQ(ticket.error(), ReplyError::BadReply);
    }
  }
}

TEST_F(SigninNetTest, AccessTokenWithAByteAHeaderCannotCarrySendsNothing) {
  struct Case {
    std::string token;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"access-token\n", false},
      {"access\r\nX-Injected: 1", false},
      {std::string("access\0token", 12), false},
      {"access-token\x7F", false},
      {"\x1B"
       "access-token",
       false},
      {"access-token ", true},  // sent unchanged, trailing space and all
      {"access\ttoken", true},
      {"access-\xC3\xA9-\xFF", true},  // bytes from 0x80 up as they are
  };
  serve({TlsRoute::reply("/api/sso/ticket", 200, R"({"ticket":"0123456789abcdef"})")});
  const auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.token));
    const size_t before = server().requests().size();
    auto ticket = mint_ticket(*http, c.token);
    const auto requests = server().requests();
    if (c.sent) {
      EXPECT_TRUE(ticket.ok());
      ASSERT_EQ(requests.size(), before + 1);
      EXPECT_EQ(requests.back().header("Authorization"), "Bearer " + c.token);
    } else {
      ASSERT_FALSE(ticket.ok());
      EXPECT_EQ(ticket.error(), ReplyError::Unavailable);
      EXPECT_EQ(requests.size(), before);
    }
  }
}

TEST_F(SigninNetTest, ExchangeTicketReadsTheSessionGrant) {
  struct Case {
    std::string body;
    std::optional<SessionGrant> grant;  // none: BadReply
  };
  const std::vector<Case> cases = {
      {R"({"refreshToken":"r-token","extra":[1],"user":{"name":"n","id":"user-1"},"token":"a-token"})",
       SessionGrant{"user-1", "a-token", "r-token"}},
      {R"({"user":{"id":" u "},"token":"","refreshToken":""})", SessionGrant{" u ", "", ""}},
      {R"({"user":{"id":""},"token":"a","refreshToken":"r"})", std::nullopt},
      {R"({"user":{"id":7},"token":"a","refreshToken":"r"})", std::nullopt},
      {R"({"user":"user-1","token":"a","refreshToken":"r"})", std::nullopt},
      {R"({"id":"user-1","token":"a","refreshToken":"r"})", std::nullopt},
      {R"({"user":{"id":"user-1"},"refreshToken":"r"})", std::nullopt},
      {R"({"user":{"id":"user-1"},"token":null,"refreshToken":"r"})", std::nullopt},
      {R"({"user":{"id":"user-1"},"token":"a","refreshToken":5})", std::nullopt},
      {R"([{"user":{"id":"user-1"},"token":"a","refreshToken":"r"}])", std::nullopt},
  };
  const auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    serve({TlsRoute::reply("/api/sso/client-session", 200, c.body)});
    auto grant = exchange_ticket(*http, "ticket-0123456789");
    if (c.grant) {
      ASSERT_TRUE(grant.ok());
      EXPECT_EQ(grant->user_id, c.grant->user_id);
      EXPECT_EQ(grant->token, c.grant->token);
      EXPECT_EQ(grant->refresh_token, c.grant->refresh_token);
    } else {
      ASSERT_FALSE(grant.ok());
      EXPECT_EQ(grant.error(), ReplyError::BadReply);
    }
  }
  const auto requests = server().requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].path, "/api/sso/client-session");
  EXPECT_EQ(requests[0].body, R"({"ticket":"ticket-0123456789"})");
  EXPECT_FALSE(requests[0].header("Authorization").has_value());
}

TEST_F(SigninNetTest, RefreshTradesTheRefreshTokenForBothTokens) {
  struct Case {
    std::string body;
    std::optional<RefreshedTokens> tokens;  // none: BadReply
  };
  const std::vector<Case> cases = {
      {R"({"other":1,"refreshToken":"rotated","token":"fresh"})", RefreshedTokens{"fresh", "rotated"}},
      {R"({"token":"","refreshToken":"x"})", RefreshedTokens{"", "x"}},  // no length or content test here
      {R"({"token":"fresh"})", std::nullopt},
      {R"({"refreshToken":"rotated"})", std::nullopt},
      {R"({"token":5,"refreshToken":"rotated"})", std::nullopt},
      {R"({"token":"fresh","refreshToken":null})", std::nullopt},
      {R"([{"token":"fresh","refreshToken":"rotated"}])", std::nullopt},
      {"not json", std::nullopt},
  };
  const auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    serve({TlsRoute::reply("/api/auth/refresh", 200, c.body)});
    auto tokens = refresh_tokens(*http, "refresh-token-0001");
    if (c.tokens) {
      ASSERT_TRUE(tokens.ok());
      EXPECT_EQ(tokens->token, c.tokens->token);
      EXPECT_EQ(tokens->refresh_token, c.tokens->refresh_token);
    } else {
      ASSERT_FALSE(tokens.ok());
      EXPECT_EQ(tokens.error(), ReplyError::BadReply);
    }
  }
  const auto requests = server().requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].path, "/api/auth/refresh");
  EXPECT_EQ(requests[0].body, R"({"refreshToken":"refresh-token-0001"})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_FALSE(requests[0].header("Authorization").has_value());

  for (int status : {401, 403}) {
    serve({TlsRoute::reply("/api/auth/refresh", status, R"({"token":"a","refreshToken":"r"})")});
    auto refused = refresh_tokens(*http, "refresh-token-0001");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ReplyError::Refused);
  }
}

TEST_F(SigninNetTest, ExchangeFailuresPassOnTheReplyClass) {
  const auto http = client();
  serve({TlsRoute::reply("/api/sso/client-session", 403, R"({"user":{"id":"u"},"token":"","refreshToken":""})"),
         TlsRoute::reply("/api/sso/ticket", 500, R"({"ticket":"0123456789abcdef"})")});
  auto grant = exchange_ticket(*http, "ticket-0123456789");
  ASSERT_FALSE(grant.ok());
  EXPECT_EQ(grant.error(), ReplyError::Refused);
  auto ticket = mint_ticket(*http, "access-token");
  ASSERT_FALSE(ticket.ok());
  EXPECT_EQ(ticket.error(), ReplyError::Unavailable);

  // A ticket that is not UTF-8 cannot be written as JSON: nothing is sent.
  const size_t sent = server().requests().size();
  auto unwritable = exchange_ticket(*http, "ticket-\xFF-0123456789");
  ASSERT_FALSE(unwritable.ok());
  EXPECT_EQ(unwritable.error(), ReplyError::Unavailable);
  EXPECT_EQ(server().requests().size(), sent);
}

TEST_F(SigninNetTest, LogoutSendsEverywhereThenRefreshTokenAndReadsNothing) {
  // The reply's body would take 30 s: the logout returns without waiting for it.
  auto route = TlsRoute::reply("/api/auth/logout", 500, "{}");
  route.replies[0].delay_body = 30;
  serve({route});
  const auto start = std::chrono::steady_clock::now();
  send_logout(*client(), "r-token.0123456789");
  EXPECT_LT(seconds_since(start), 5.0);

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].path, "/api/auth/logout");
  EXPECT_EQ(requests[0].body, R"({"everywhere":true,"refreshToken":"r-token.0123456789"})");
  EXPECT_FALSE(requests[0].header("Authorization").has_value());
}

TEST_F(SigninNetTest, PostJsonWritesMembersInByteOrderOfTheirNames) {
  serve({TlsRoute::reply("/api/auth/refresh", 200, "{}")});
  nlohmann::json body;
  body["refreshToken"] = "r";
  body["Zeta"] = 1;
  body["alpha"] = "\xC3\xA9";
  body["_"] = false;
  auto reply = post_json(*client(), "/api/auth/refresh", body);
  ASSERT_TRUE(reply.ok());
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].body, "{\"Zeta\":1,\"_\":false,\"alpha\":\"\xC3\xA9\",\"refreshToken\":\"r\"}");
}

}  // namespace
}  // namespace kevra::shared_signin
