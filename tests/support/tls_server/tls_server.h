// A real HTTPS server on loopback for tests: a scripted Python server (tls_server.py) with a test CA
// and a certificate for the service's hosts, made with the openssl tool at run time.
//
//   auto server = TlsServer::start({TlsRoute::reply("/api/sso/ticket", 200, R"({"ticket":"..."})")});
//   client options: extra CA server->ca_file(), routing server->connect_to()
//   ... exchange ...
//   server->requests()  // every request received, in order
//
// The server listens on 127.0.0.1 on a free port and is stopped when the TlsServer is dropped; should
// the test process die first, the server notices within half a second and ends too. Its errors go to
// the test's standard error.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "tests/support/pki/test_authority.h"
#include "tests/support/process/child_process.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct TlsReply {
  int status = 200;
  HeaderList headers;     // any bytes; Content-Length and "Connection: close" are added unless given
  std::string body;       // sent as bytes
  double delay_head = 0;  // seconds before anything of the reply is sent
  double delay_body = 0;  // seconds between the head and the body
};

struct TlsRoute {
  std::string method = "POST";    // "*" for any
  std::string path;               // compared without the query
  std::vector<TlsReply> replies;  // given in turn; the last one repeats

  static TlsRoute reply(std::string path, int status, std::string body = {});
};

struct RecordedRequest {
  std::string method;
  std::string path;    // with the query
  HeaderList headers;  // as received, each character one byte
  std::string body;    // the exact bytes

  // The first header of that name (ASCII case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
};

// The test CA and the server's certificate and key, made once per process in a temporary folder.
using TestPki = TestAuthority;
Result<const TestPki*, std::string> test_pki();

class TlsServer {
 public:
  // Listens on 127.0.0.1 at `port`; 0 picks a free one (443 suits a network namespace of the test's own).
  static Result<std::unique_ptr<TlsServer>, std::string> start(const std::vector<TlsRoute>& routes = {}, int port = 0);
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;
  ~TlsServer();

  int port() const { return port_; }
  // PEM file of the CA that signed the server's certificate.
  const std::string& ca_file() const;
  // curl "connect to" entries sending the application host and the sibling host on port 443 here.
  std::vector<std::string> connect_to() const;

  // Replaces the routes; requests that arrive afterwards see the new ones.
  Status set_routes(const std::vector<TlsRoute>& routes);
  // Every request received so far, in arrival order.
  std::vector<RecordedRequest> requests() const;

 private:
  TlsServer() = default;

  ScopedTempDir dir_{"kevra-tls-server"};  // removed after the server is stopped
  std::string routes_file_;
  std::string log_file_;
  RunningChild child_;
  int port_ = 0;
};

// A fixture with one server, started without routes (every request gets a 404 until set_routes).
class TlsServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  TlsServer& server() { return *server_; }

 private:
  std::unique_ptr<TlsServer> server_;
};

}  // namespace kevra::test
