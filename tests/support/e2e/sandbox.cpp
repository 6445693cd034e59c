/*
 * Builds the closed world in which the real program is tested: private namespaces, a hosts file,
 * test certificates, a scripted HTTPS service and the program's own process group. enter_sandbox()
 * has to succeed first, because it sets the work folder below which the other functions place
 * their files. Test and fake service talk through files: routes go in as JSON that is swapped by
 * rename, and requests come back from a log that is parsed again at each query. Service and
 * program are started by the same fork-and-exec helper, and their output is read back from log
 * files.
 */
#include "tests/support/e2e/sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "kevra/build_config.h"
#include "tests/support/files/file_text.h"
#include "tests/support/namespace/errno_text.h"
#include "tests/support/namespace/private_mounts.h"
#include "tests/support/process/child_process.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::test::e2e {

namespace {

// Empty until enter_sandbox() sets it; a path joined before that would be relative to the current
// directory.
fs::path g_work_dir;

// Starts `argv` as a child with its output in `log`; `setup` runs in the child before exec.
pid_t spawn_logged(const std::vector<std::string>& argv, const fs::path& log, const std::function<void()>& setup = {}) {
  // The parent leaves on the next line with the child's pid, or with -1 when fork() failed.
  // Everything after it runs in the child alone.
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Both output streams share this one descriptor, so their writes land in the log in the order
  // they are made. If it cannot be opened, the child keeps the inherited output.
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
  }
  // With /dev/null as input the child reads end of file at once and cannot wait on the test's
  // terminal.
  int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0) ::dup2(null_fd, 0);
  // Runs after the redirection, so anything it prints goes to the log too; execvp() passes on the
  // environment as it stands then.
  if (setup) setup();
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // exec needs a null pointer at the end of the array. execvp() returns only on failure, and
  // _exit(127) then skips static destructors, which in this forked copy would remove the parent's
  // work folder.
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

}  // namespace

const fs::path& work_dir() { return g_work_dir; }

// The order matters: namespaces first, so that the mounts stay private, then the work folder, then
// the hosts file and CA bundle stored in it. The first failure is returned at once.
Status enter_sandbox() {
  if (Status entered = enter_private_namespaces({.network = true}); !entered) return entered;
  // The X server's socket folder of our own, so display numbers never meet the machine's.
  ::mkdir("/tmp/.X11-unix", 01777);
  // The result of mkdir is not looked at, because the folder may exist already; if it is still
  // missing, this mount fails and reports it.
  if (::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") != 0) return Err(errno_text("mount X11 tmpfs"));

  // Removed, with everything in it, when the program ends.
  static const kevra::test::ScopedTempDir work("kevra-e2e", "/tmp");
  if (work.path().empty()) return Err(errno_text("mkdtemp"));
  g_work_dir = work.path();

  // Bound while still empty, then filled by write_hosts(), so the first write takes the same path
  // as later rewrites.
  if (Status bound = bind_text_over(g_work_dir / "hosts", "", "/etc/hosts"); !bound) return bound;
  if (Status hosts = write_hosts(true); !hosts) return hosts;
  // Needs g_work_dir. Both authorities are made here, but only the trusted one's CA file is handed
  // to the bundle.
  auto certificates = pki();
  if (!certificates) return Err(certificates.error());
  return trust_ca_file(g_work_dir / "ca-certificates.crt", (*certificates)->trusted.ca_file);
}

std::string foreign_host() { return "outside.example"; }
// For a service domain "shop.example" this gives "notshop.example": a bare suffix comparison
// accepts it, a comparison that wants the dot does not.
std::string lookalike_host() { return std::string("not") + build_config::kServiceDomain; }

Status write_hosts(bool app_host_resolvable) {
  const std::string domain = build_config::kServiceDomain;
  std::string names = std::string(build_config::kSiblingHost) + " " + domain + " www." + domain + " auth." + domain +
                      " " + foreign_host() + " " + lookalike_host();
  if (app_host_resolvable) names = std::string(build_config::kAppHost) + " " + names;
  // Rewritten in place: the bind mount over /etc/hosts follows this file's inode.
  std::ofstream out(g_work_dir / "hosts", std::ios::trunc);
  out << "127.0.0.1 localhost\n::1 localhost\n127.0.0.1 " << names << "\n";
  return out ? Status{} : Err("cannot write the hosts file");
}

// Makes the pair once and then returns a pointer to the same static object, valid until the
// program ends. `made` is set only after both authorities exist, so a failed call caches nothing
// and the next one tries again.
Result<const Pki*, std::string> pki() {
  static std::optional<Pki> made;
  if (made) return &*made;
  const fs::path dir = g_work_dir / "pki";
  fs::create_directories(dir);
  const std::string domain = build_config::kServiceDomain;
  const std::vector<std::string> names = {
      build_config::kAppHost, build_config::kSiblingHost, domain, "*." + domain, foreign_host(), lookalike_host()};
  auto trusted = make_test_authority(dir, "kevra-test-ca", names);
  if (!trusted) return Err(trusted.error());
  auto untrusted = make_test_authority(dir, "kevra-untrusted-ca", names);
  if (!untrusted) return Err(untrusted.error());
  made = Pki{*trusted, *untrusted};
  return &*made;
}

Result<std::unique_ptr<FakeService>, std::string> FakeService::start(const nlohmann::json& routes,
                                                                     const Certificates& certificates,
                                                                     bool plain_http) {
  // Gives each service its own files, such as service-1-routes.json and service-1-requests.jsonl,
  // so a later service does not report the requests of an earlier one.
  static int count = 0;
  const std::string name = "service-" + std::to_string(++count);
  auto service = std::unique_ptr<FakeService>(new FakeService());
  service->routes_file_ = g_work_dir / (name + "-routes.json");
  // The routes file has to exist before the server is started with its path.
  if (Status written = service->set_routes(routes); !written) return Err(written.error());
  service->log_ = g_work_dir / (name + "-requests.jsonl");
  std::vector<std::string> argv = {"python3",  KEVRA_TLS_SERVER_SCRIPT,
                                   "--cert",   certificates.cert_file,
                                   "--key",    certificates.key_file,
                                   "--routes", service->routes_file_.string(),
                                   "--log",    service->log_.string(),
                                   "--host",   "127.0.0.1",
                                   "--port",   "443"};
  if (plain_http) argv.insert(argv.end(), {"--plain-port", "80"});
  service->pid_ = spawn_logged(argv, g_work_dir / (name + ".log"));
  // The server prints its port as its first line once it listens.
  if (!wait_until(10, [&] { return read_file_text(g_work_dir / (name + ".log")).rfind("443\n", 0) == 0; })) {
    // The wait accepts "443" only as the very first line of the log; other output before it uses
    // up the ten seconds. Returning here destroys `service`, which stops the child, and the
    // message carries the log, such as a Python traceback.
    return Err("the fake service did not start: " + read_file_text(g_work_dir / (name + ".log")));
  }
  return service;
}

FakeService::~FakeService() { stop(); }

void FakeService::stop() {
  // pid_ is reset afterwards, so the destructor that follows an explicit stop() passes -1 and not
  // a pid the system may have given to another process.
  int pid = pid_;
  stop_child(pid);
  pid_ = -1;
}

Status FakeService::set_routes(const nlohmann::json& routes) {
  // The server reads the file at every request: a rename makes it see the old or the new one whole.
  const fs::path part = routes_file_.string() + ".part";
  {
    // flush() pushes the buffered text out so that a full disk is noticed here; the inner scope
    // closes the file before the rename.
    std::ofstream out(part, std::ios::trunc);
    out << routes.dump();
    if (!out.flush()) return Err("cannot write the routes of the fake service");
  }
  std::error_code ec;
  fs::rename(part, routes_file_, ec);
  if (ec) return Err("cannot write the routes of the fake service: " + ec.message());
  return {};
}

std::vector<Request> FakeService::requests() const {
  std::vector<Request> out;
  // A snapshot: the whole log is read anew at each call, and a log that does not exist yet gives
  // an empty list.
  std::istringstream lines(read_file_text(log_));
  for (std::string line; std::getline(lines, line);) {
    // The last argument turns exceptions off, so unfinished text comes back as a discarded value.
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_discarded()) continue;  // a line still being written
    Request request{entry.value("method", ""), entry.value("path", ""), entry.value("body", ""), {}};
    // Kept as a list of pairs, so repeated header names and their order survive. Entries that are
    // not two strings are skipped.
    for (const auto& pair : entry.value("headers", nlohmann::json::array())) {
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
        request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
      }
    }
    out.push_back(std::move(request));
  }
  return out;
}

std::vector<Request> FakeService::requests_to(const std::string& method, const std::string& path) const {
  std::vector<Request> out;
  for (auto& r : requests()) {
    // "/a?x=1" is compared as "/a". Without a query, find() gives npos and substr() keeps the
    // whole path. The returned request still has its query.
    if (r.method == method && r.path.substr(0, r.path.find('?')) == path) out.push_back(std::move(r));
  }
  return out;
}

std::optional<std::string> Request::header(const std::string& name) const {
  const auto lower = [](std::string text) {
    // std::tolower is undefined for negative values, which bytes above 0x7F would be where char is
    // signed.
    for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  };
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) return value;
  }
  return std::nullopt;
}

nlohmann::json route(const std::string& method, const std::string& path, int status, const std::string& body,
                     const nlohmann::json& headers) {
  // Lists of pairs that start with a string become a JSON object, not an array.
  return {{"method", method}, {"path", path}, {"status", status}, {"body", body}, {"headers", headers}};
}

nlohmann::json html_route(const std::string& path, const std::string& body, nlohmann::json headers) {
  // Replaces a "Content-Type" the caller passed; `headers` is a copy, so the caller's object stays
  // as it was.
  headers["Content-Type"] = "text/html; charset=utf-8";
  return route("GET", path, 200, body, headers);
}

nlohmann::json report_route() { return route("POST", "/report", 204); }

std::vector<nlohmann::json> reports_of(const FakeService& service, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (auto& r : service.posted("/report")) {
    // posted() also yields discarded values and JSON that is no object, on which value() would
    // throw.
    if (r.is_object() && r.value("kind", "") == kind) out.push_back(std::move(r));
  }
  return out;
}

nlohmann::json route_in_turns(const std::string& method, const std::string& path, const nlohmann::json& replies) {
  return {{"method", method}, {"path", path}, {"replies", replies}};
}

Result<std::unique_ptr<ShellProcess>, std::string> ShellProcess::start(const std::string& program,
                                                                       const std::string& display,
                                                                       const std::vector<std::string>& args) {
  return start(program, display, ShellOptions{.args = args, .environment = {}});
}

Result<std::unique_ptr<ShellProcess>, std::string> ShellProcess::start(const std::string& program,
                                                                       const std::string& display,
                                                                       const ShellOptions& options) {
  static int count = 0;
  const fs::path home = g_work_dir / ("home-" + std::to_string(++count));
  for (const char* sub : {"config", "cache", "data", "runtime"}) fs::create_directories(home / sub);
  // The XDG rules want the runtime folder open to its owner alone.
  fs::permissions(home / "runtime", fs::perms::owner_all);
  auto process = std::unique_ptr<ShellProcess>(new ShellProcess());
  process->home_ = home;
  process->stderr_file_ = home / "output.log";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  // The captures by reference hold because the child runs this in its copy of the stack frame
  // before exec.
  process->pid_ = spawn_logged(argv, process->stderr_file_, [&] {
    ::setpgid(0, 0);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("KEVRA_SIGNIN_DIR", (home / "signin").c_str(), 1);
    ::setenv("KEVRA_SHARED_SIGNIN", "0", 1);
    // Applied last, so an entry wins over the settings above. The first '=' splits: "A=b=c" sets A
    // to "b=c", while "DISPLAY" alone removes that variable.
    for (const auto& entry : options.environment) {
      const auto eq = entry.find('=');
      if (eq == std::string::npos) {
        ::unsetenv(entry.c_str());
      } else {
        ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
      }
    }
  });
  ::setpgid(process->pid_, process->pid_);  // also from here, so the group exists before we return
  // Returns without waiting for exec; a program that cannot be executed shows up later as exit
  // code 127 in wait_exit().
  return process;
}

std::optional<int> ShellProcess::wait_exit(double seconds) {
  // A child can be reaped only once, so its code is kept and later calls return it without
  // waiting.
  if (exit_code_ || pid_ <= 0) return exit_code_;
  wait_until(seconds, [&] {
    int status = 0;
    // waitpid() gives 0 while the child runs, which keeps the polling going until the time is up.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  });
  return exit_code_;
}

ShellProcess::~ShellProcess() {
  if (pid_ <= 0) return;
  // Already reaped by wait_exit(), but processes it started may still be in the group; a negative
  // pid addresses the whole group.
  if (exit_code_) {
    ::kill(-pid_, SIGKILL);  // the program is gone; what is left of its group
    return;
  }
  // The group: the program, its web processes and any copy it started.
  ::kill(-pid_, SIGTERM);
  // Grace period of 30 tries, 100 ms apart, so about 3 seconds before SIGKILL.
  bool reaped = false;
  for (int i = 0; i < 30 && !reaped; ++i) {
    reaped = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(-pid_, SIGKILL);  // what is left of the group
  // Blocks only until SIGKILL has taken effect, and leaves no zombie. Only the direct child is
  // waited for here.
  if (!reaped) ::waitpid(pid_, nullptr, 0);
}

std::vector<nlohmann::json> FakeService::posted(const std::string& path) const {
  std::vector<nlohmann::json> out;
  for (const auto& r : requests()) {
    // Unlike requests_to(), this compares the path with its query, so a post to "/report?x=1" is
    // not found under "/report". Unparsable bodies stay in the list as discarded values, which
    // keeps positions in line with the posts.
    if (r.method == "POST" && r.path == path) out.push_back(nlohmann::json::parse(r.body, nullptr, false));
  }
  return out;
}

// Holds standard output as well, since spawn_logged() sends both streams to this file.
std::string ShellProcess::stderr_text() const { return read_file_text(stderr_file_); }

std::vector<std::string> ShellProcess::stderr_lines(const std::string& prefix) const {
  std::vector<std::string> out;
  std::istringstream lines(stderr_text());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

int run_tests_in_sandbox(int argc, char** argv) {
  // Before gtest starts anything: the namespaces need a single-threaded process.
  auto entered = enter_sandbox();
  ::testing::InitGoogleTest(&argc, argv);
  // Without the sandbox no test may run, as it would meet the machine's own network and hosts
  // file.
  if (!entered) {
    std::fprintf(stderr, "e2e sandbox: %s\n", entered.error().c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}

}  // namespace kevra::test::e2e
