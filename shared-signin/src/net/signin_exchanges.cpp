/*
 * Turns each call to a sign-in endpoint into one POST whose outcome is either checked strings or a
 * ReplyError. The exchanges that return values go through post_and_read, which chains post_json
 * and read_reply, and then pick their members out of the parsed JSON with string_member. Logout
 * uses post_json alone. Nothing is kept between calls and no exchange retries, so a caller that
 * wants a second attempt makes it itself.
 */
#include "shared-signin/src/net/signin_exchanges.h"

#include <utility>

#include "kevra/build_config.h"

namespace kevra::shared_signin {
namespace {

using nlohmann::json;

// The member `name` of `value` when `value` is an object and the member is a string.
const std::string* string_member(const json& value, const char* name) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(name);
  if (it == value.end() || !it->is_string()) return nullptr;
  // The pointer aims into `value`, so the parsed JSON must outlive it; the exchanges below copy
  // the strings into their results before their JSON goes out of scope.
  return &it->get_ref<const std::string&>();
}

}  // namespace

Result<json, ReplyError> post_and_read(const SigninHttpClient& client, std::string_view path, const json& body,
                                       std::optional<std::string_view> bearer_token) {
  auto reply = post_json(client, path, body, bearer_token);
  if (!reply) return Err(reply.error());
  return read_reply(std::move(*reply));
}

Result<SigninReply, ReplyError> post_json(const SigninHttpClient& client, std::string_view path, const json& body,
                                          std::optional<std::string_view> bearer_token) {
  std::string text;
  try {
    text = body.dump();  // compact; std::map members come out in byte order of their names
  } catch (const json::exception&) {
    return Err(ReplyError::Unavailable);  // a string that is not UTF-8 cannot be written
  }
  std::string url = build_config::SIGNIN_BASE_ADDRESS;
  url += path;
  auto reply = client.post(url, text, bearer_token);
  // The client's diagnostic text is dropped here, so callers cannot tell a token that a header
  // cannot carry from a time-out.
  if (!reply) return Err(ReplyError::Unavailable);
  return std::move(*reply);
}

Result<json, ReplyError> read_reply(SigninReply reply) {
  const long status = reply.status();
  // Tested before the range check, because 401 and 403 also lie outside 2xx and would otherwise
  // count as Unavailable. So 403 gives Refused, 302 and 404 give Unavailable, and a 204 passes
  // both lines but ends as BadReply, since an empty body does not parse.
  if (status == 401 || status == 403) return Err(ReplyError::Refused);
  if (status < 200 || status > 299) return Err(ReplyError::Unavailable);
  auto body = reply.read_body();
  if (!body) return Err(ReplyError::BadReply);
  // The parser would skip a leading byte order mark, which strict JSON text never has.
  if (body->starts_with("\xEF\xBB\xBF")) return Err(ReplyError::BadReply);
  // With exceptions off, a parse failure comes back as a discarded value, which has to be tested
  // before the value is used.
  json value = json::parse(*body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return Err(ReplyError::BadReply);  // also empty text or trailing bytes
  return value;
}

Result<std::string, ReplyError> mint_ticket(const SigninHttpClient& client, std::string_view access_token) {
  auto value = post_and_read(client, "/api/sso/ticket", json::object({{"panel", "velk-desktop"}}), access_token);
  if (!value) return Err(value.error());
  const std::string* ticket = string_member(*value, "ticket");
  // The size counts bytes, not characters: 15 bytes are a BadReply, 16 pass.
  if (ticket == nullptr || ticket->size() < 16) return Err(ReplyError::BadReply);
  return *ticket;
}

Result<RefreshedTokens, ReplyError> refresh_tokens(const SigninHttpClient& client, std::string_view refresh_token) {
  auto value = post_and_read(client, "/api/auth/refresh", json::object({{"refreshToken", std::string(refresh_token)}}));
  if (!value) return Err(value.error());
  const std::string* token = string_member(*value, "token");
  const std::string* rotated = string_member(*value, "refreshToken");
  if (token == nullptr || rotated == nullptr) return Err(ReplyError::BadReply);
  return RefreshedTokens{*token, *rotated};
}

Result<SessionGrant, ReplyError> exchange_ticket(const SigninHttpClient& client, std::string_view ticket) {
  auto value = post_and_read(client, "/api/sso/client-session", json::object({{"ticket", std::string(ticket)}}));
  if (!value) return Err(value.error());
  const json& v = *value;
  // The const operator[] must not be asked for a missing key, hence contains first. A "user" that
  // is not an object, as in {"user":"x"}, gets past that test and string_member then returns null
  // for it.
  const std::string* user_id = v.is_object() && v.contains("user") ? string_member(v["user"], "id") : nullptr;
  const std::string* token = string_member(v, "token");
  const std::string* refresh_token = string_member(v, "refreshToken");
  if (user_id == nullptr || user_id->empty() || token == nullptr || refresh_token == nullptr) {
    return Err(ReplyError::BadReply);
  }
  return SessionGrant{*user_id, *token, *refresh_token};
}

void send_logout(const SigninHttpClient& client, std::string_view refresh_token) {
  // Dropping the reply closes the connection: neither status nor body is read.
  static_cast<void>(post_json(client, "/api/auth/logout",
                              json::object({{"everywhere", true}, {"refreshToken", std::string(refresh_token)}})));
}

}  // namespace kevra::shared_signin
