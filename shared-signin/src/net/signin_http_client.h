// The sign-in library's HTTPS client (libcurl): time-outs, user agent, certificate validation always on.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace kevra::shared_signin {

// Settings that only tests pass: an extra CA to trust besides the system store, and curl
// "connect to" entries (HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT) that route the service's host to a
// loopback server while the address, the Host header and the TLS name stay the real ones.
struct SigninClientTestOptions {
  std::string extra_ca_file;
  std::vector<std::string> connect_to;
};

// What a client is built from. Certificate validation is not a setting: it is always on.
struct SigninClientSettings {
  std::chrono::milliseconds connect_timeout{0};  // 0: libcurl's own default
  std::chrono::milliseconds head_timeout{0};     // from the start of a request until its reply head
  std::chrono::milliseconds body_timeout{0};     // reading a body, from the start of the reading
  std::string user_agent;                        // "" sends none
  std::string ca_bundle_pem;                     // "" trusts the system store; else exactly these CAs
  std::vector<std::string> connect_to;           // test routing, see SigninClientTestOptions
};

namespace detail {
class CurlTransfer;
class TransferPool;
}  // namespace detail

// A reply whose head (status) has arrived and whose body has not been read yet. Dropping it closes
// the connection without reading further.
class SigninReply {
 public:
  SigninReply(std::unique_ptr<detail::CurlTransfer> transfer, std::chrono::milliseconds body_timeout);
  SigninReply(SigninReply&&) noexcept;
  SigninReply& operator=(SigninReply&&) noexcept;
  ~SigninReply();

  long status() const;
  std::chrono::milliseconds body_timeout() const { return body_timeout_; }

  // Reads the whole body, allowing body_timeout() from now. Fails on a read error or the deadline.
  Result<std::string, std::string> read_body();

 private:
  std::unique_ptr<detail::CurlTransfer> transfer_;
  std::chrono::milliseconds body_timeout_;
};

class SigninHttpClient {
 public:
  explicit SigninHttpClient(SigninClientSettings settings);

  const SigninClientSettings& settings() const { return settings_; }

  // POSTs `json_body` (Content-Type application/json) to `url` and waits for the reply head. The
  // requests of one client may share a connection and the parsed CA store; no other client's do. With a bearer token it
  // sends "Authorization: Bearer <token>"; a token with a byte that a header cannot carry (a control character other
  // than tab, or DEL) fails before anything is sent. The error text is a diagnostic for developers and never holds the
  // token. Safe to call from several threads at once.
  Result<SigninReply, std::string> post(std::string_view url, std::string_view json_body,
                                        std::optional<std::string_view> bearer_token) const;

 private:
  SigninClientSettings settings_;
  std::shared_ptr<detail::TransferPool> pool_;
};

// True when every byte may stand in a header value: no control character other than tab, no DEL.
bool header_value_is_carriable(std::string_view value);

// The configured client, shared by the operation that builds it: connect time-out 4 s, 8 s until
// the reply head, 8 s for a body, user agent "KevraDesktop-Signin/0.1.0". When it cannot be built,
// a plain client (libcurl's connect time-out, no user agent, 30 s for head and body) stands in.
std::shared_ptr<const SigninHttpClient> signin_http_client();
std::shared_ptr<const SigninHttpClient> signin_http_client(const SigninClientTestOptions& test_options);

}  // namespace kevra::shared_signin
