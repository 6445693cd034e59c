// The sign-in library's HTTPS client (libcurl): time-outs, user agent, certificate validation always on.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kevra::shared_signin {

// Settings that only tests pass: an extra CA to trust besides the system store, and curl
// "connect to" entries (HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT) that route the service's host to a
// loopback server while the address, the Host header and the TLS name stay the real ones.
struct SigninClientTestOptions {
  std::string extra_ca_file;
  std::vector<std::string> connect_to;
};

class SigninHttpClient;

// The configured client, shared by the operation that builds it.
std::shared_ptr<const SigninHttpClient> signin_http_client();
std::shared_ptr<const SigninHttpClient> signin_http_client(const SigninClientTestOptions& test_options);

}  // namespace kevra::shared_signin
