#include "tests/support/display/test_display.h"
#include "tests/support/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kevra::test {
namespace {

// Starts `argv` with its standard output and error discarded and `report_fd` as fd 3, which the
// program writes its one line to. The child ends when this process ends.
Result<pid_t, std::string> start_reporting(std::vector<std::string> args, int report_fd) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return Err(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    dup2(report_fd, 3);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Reads one line from `fd`, waiting at most `timeout`.
Result<std::string, std::string> read_line(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Err(std::string("timed out"));
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buf[256];
    ssize_t got = read(fd, buf, sizeof buf);
    if (got <= 0) return Err(std::string("the program ended before it reported"));
    line.append(buf, static_cast<std::size_t>(got));
  }
  line.resize(line.find('\n'));
  return line;
}

Result<std::pair<pid_t, std::string>, std::string> start_and_read(std::vector<std::string> args) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return Err(std::string("pipe: ") + std::strerror(errno));
  std::string name = args.front();
  auto pid = start_reporting(std::move(args), fds[1]);
  close(fds[1]);
  if (!pid) {
    close(fds[0]);
    return Err(pid.error());
  }
  auto line = read_line(fds[0], std::chrono::seconds(20));
  close(fds[0]);
  if (!line) {
    kill(*pid, SIGKILL);
    waitpid(*pid, nullptr, 0);
    return Err(name + ": " + line.error());
  }
  return std::make_pair(*pid, std::move(*line));
}

}  // namespace

Result<std::unique_ptr<TestDisplay>, std::string> TestDisplay::start(Options options) {
  std::unique_ptr<TestDisplay> out(new TestDisplay());
  // -displayfd: Xvfb takes the first free display number and writes it to fd 3.
  auto xvfb = start_and_read({"Xvfb", "-displayfd", "3", "-screen", "0", options.screen, "-nolisten", "tcp",
                              "-noreset"});
  if (!xvfb) return Err(xvfb.error());
  out->xvfb_pid_ = xvfb->first;
  out->display_ = ":" + xvfb->second;

  if (options.session_bus) {
    auto bus = start_and_read({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"});
    if (!bus) return Err(bus.error());
    out->bus_pid_ = bus->first;
    out->bus_address_ = bus->second;
    setenv("DBUS_SESSION_BUS_ADDRESS", out->bus_address_.c_str(), 1);
  }

  setenv("DISPLAY", out->display_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GTK_A11Y", "none", 1);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  return out;
}

TestDisplay::~TestDisplay() {
  stop_child(bus_pid_);
  stop_child(xvfb_pid_);
}

}  // namespace kevra::test
