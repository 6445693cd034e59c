// The exchanges with the service's sign-in endpoints, and the classification of every reply.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "shared-signin/src/net/signin_http_client.h"

namespace kevra::shared_signin {

// Why an exchange gave no usable answer.
enum class ReplyError {
  Refused,      // 401 or 403
  Unavailable,  // not buildable, not sent, no reply head in time, or another status outside 2xx
  BadReply,     // a 2xx whose body is late, unreadable, not JSON, or lacks what the exchange needs
};

// What a ticket buys: the texts exactly as the service sent them.
struct SessionGrant {
  std::string user_id;        // never empty
  std::string token;          // an access token, possibly empty
  std::string refresh_token;  // possibly empty
};

// POSTs `body` as compact JSON (object members in byte order of their names) to SIGNIN_BASE_ADDRESS
// followed by `path`, with "Authorization: Bearer <token>" when a token is given, and waits for the
// reply head. Unavailable when the request cannot be built (a header byte the request cannot carry)
// or sent, or when no head comes in time; nothing is sent in the first case.
Result<SigninReply, ReplyError> post_json(const SigninHttpClient& client, std::string_view path,
                                          const nlohmann::json& body,
                                          std::optional<std::string_view> bearer_token = std::nullopt);

// 401/403: Refused, other statuses outside 2xx: Unavailable, neither reads the body. A 2xx body is
// read within the reply's body time-out and must be exactly one JSON value (any kind), else BadReply.
Result<nlohmann::json, ReplyError> read_reply(SigninReply reply);

// post_json, then read_reply: the JSON value of one exchange.
Result<nlohmann::json, ReplyError> post_and_read(const SigninHttpClient& client, std::string_view path,
                                                 const nlohmann::json& body,
                                                 std::optional<std::string_view> bearer_token = std::nullopt);

// An access token buys a one-time ticket (a JSON string of at least 16 bytes, untrimmed).
Result<std::string, ReplyError> mint_ticket(const SigninHttpClient& client, std::string_view access_token);

// A ticket buys a session.
Result<SessionGrant, ReplyError> exchange_ticket(const SigninHttpClient& client, std::string_view ticket);

// What a refresh gives: a fresh access token and the rotated refresh token, exactly as sent.
struct RefreshedTokens {
  std::string token;
  std::string refresh_token;
};

// The refresh exchange: the stored refresh token buys a fresh access token and its own successor.
// No Authorization header. The reply must be an object with the strings "token" and "refreshToken"
// (other members ignored, neither checked further), else BadReply.
Result<RefreshedTokens, ReplyError> refresh_tokens(const SigninHttpClient& client, std::string_view refresh_token);

// The logout exchange: sent, and its outcome dropped (no status or body is read).
void send_logout(const SigninHttpClient& client, std::string_view refresh_token);

}  // namespace kevra::shared_signin
