// Running the real program against a fake service, unchanged: a private mount and network namespace
// with its own hosts file and a test CA in the system bundle, a scripted HTTPS service on
// 127.0.0.1:443 and the program's processes. The X server and session bus are tests/support/display's,
// started inside the namespace.
//
//   int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "tests/support/pki/test_authority.h"
#include "tests/support/wait/wait_until.h"

namespace kevra::test::e2e {

namespace fs = std::filesystem;

// Moves this process into a new mount and network namespace: loopback up, one dummy non-loopback
// address (name resolution wants one), private /tmp/.X11-unix. Must run while the process has a
// single thread. Needs root.
Status enter_sandbox();

// The test's files: a temporary folder removed at exit.
const fs::path& work_dir();

// Enters the sandbox, then runs the program's tests; a test program's whole main.
int run_tests_in_sandbox(int argc, char** argv);

// Hosts outside the service domain, for pages that must get no command: one of another domain, and
// one whose name ends with the service domain's text without the dot before it.
std::string foreign_host();
std::string lookalike_host();

// The names the hosts file maps to 127.0.0.1: the application host, the sibling host, a few hosts of
// the service domain and the two hosts above. `resolvable` false leaves the application host out.
Status write_hosts(bool app_host_resolvable);

// A CA and a server certificate for the hosts above. The trusted CA is in the system bundle (bound over
// /etc/ssl/certs/ca-certificates.crt); the other is trusted by nobody.
using Certificates = TestAuthority;
struct Pki {
  Certificates trusted;
  Certificates untrusted;
};
Result<const Pki*, std::string> pki();

struct Request {
  std::string method;
  std::string path;  // with the query
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // as received

  // The first header of that name (ASCII case-insensitive), if any.
  std::optional<std::string> header(const std::string& name) const;
};

// One route of the fake service answering `method` ("*": any) on `path` with a status and a body
// (UTF-8 text), and `headers`.
nlohmann::json route(const std::string& method, const std::string& path, int status, const std::string& body = "",
                     const nlohmann::json& headers = nlohmann::json::object());
// A page of the fake service: GET `path` answered 200 with `body` as UTF-8 HTML, and `headers` besides.
nlohmann::json html_route(const std::string& path, const std::string& body,
                          nlohmann::json headers = nlohmann::json::object());
// The sink the fake pages post their reports to: POST /report, 204.
nlohmann::json report_route();
// A route whose replies come in turn (each like route()'s: status, body, headers, delay_head,
// delay_body); the last one repeats.
nlohmann::json route_in_turns(const std::string& method, const std::string& path, const nlohmann::json& replies);

// The scripted HTTPS service (tests/support/tls_server) on 127.0.0.1:443, with `plain_http` also plain
// HTTP on port 80; stopped when dropped or by stop(). Routes are JSON as that server reads them:
// {"routes": [{"method", "path", "status", "headers", "body"}]}; one server answers for every host.
class FakeService {
 public:
  static Result<std::unique_ptr<FakeService>, std::string> start(const nlohmann::json& routes,
                                                                 const Certificates& certificates,
                                                                 bool plain_http = false);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  void stop();
  // Replaces the routes; requests that arrive afterwards see the new ones.
  Status set_routes(const nlohmann::json& routes);
  // Every request received so far, in arrival order (the request log).
  std::vector<Request> requests() const;
  // Those with this method and path (the path compared without its query).
  std::vector<Request> requests_to(const std::string& method, const std::string& path) const;
  // The bodies posted to `path`, as JSON (discarded values for bodies that are none), in order.
  std::vector<nlohmann::json> posted(const std::string& path) const;

 private:
  FakeService() = default;
  pid_t pid_ = -1;
  fs::path log_;
  fs::path routes_file_;
};

// The reports posted to /report that are objects whose "kind" is `kind` ("" also for one without).
std::vector<nlohmann::json> reports_of(const FakeService& service, const std::string& kind);

// What a program under test is started with besides its display.
struct ShellOptions {
  std::vector<std::string> args;
  // Laid over the program's environment last: "NAME=value", or "NAME" alone to remove it. By default
  // the program gets a home of its own (its own web data), its own vault directory and
  // KEVRA_SHARED_SIGNIN=0; SigninWorld::shell_environment() turns the shared sign-in on.
  std::vector<std::string> environment;
};

// The program under test in a process group of its own (copies it starts join the group); the group
// is ended when dropped. Its standard error goes to a file. `environment` ("NAME=value") is laid over
// the test's own settings (a private HOME with its XDG folders, shared sign-in off).
class ShellProcess {
 public:
  static Result<std::unique_ptr<ShellProcess>, std::string> start(const std::string& program,
                                                                  const std::string& display,
                                                                  const std::vector<std::string>& args = {});
  static Result<std::unique_ptr<ShellProcess>, std::string> start(const std::string& program,
                                                                  const std::string& display,
                                                                  const ShellOptions& options);
  ~ShellProcess();
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Its home: config/, cache/, data/ (the web data lives below these) and runtime/.
  const fs::path& home() const { return home_; }
  std::string stderr_text() const;
  // The lines of standard error that start with `prefix`, in order, each without its line feed.
  std::vector<std::string> stderr_lines(const std::string& prefix) const;
  // Waits up to `seconds` for the program to end; gives its exit code (-1 when a signal ended it), or
  // nothing while it runs.
  std::optional<int> wait_exit(double seconds);

 private:
  ShellProcess() = default;
  pid_t pid_ = -1;
  fs::path home_;
  std::optional<int> exit_code_;
  fs::path stderr_file_;
};

}  // namespace kevra::test::e2e
