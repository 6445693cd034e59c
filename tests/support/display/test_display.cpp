/*
 * Starts the helper programs of a test display one after another and learns from each when it is
 * ready. Xvfb and dbus-daemon write one line to a pipe they hold as fd 3, the display number and
 * the bus address; openbox creates a file through its start-up command. TestDisplay::start() keeps
 * the process ids in the object it returns, and the destructor stops them. The window requests
 * look up a window's id by process id with wmctrl, then run wmctrl again on that id.
 */
#include "tests/support/display/test_display.h"
#include "tests/support/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace kevra::test {
namespace {

// Starts `argv` with its standard streams discarded and `report_fd` (unless -1) as fd 3, which the
// program writes its one line to; `env` replaces the environment when not empty.
Result<pid_t, std::string> start_reporting(const std::vector<std::string>& args, int report_fd,
                                           const std::vector<std::string>& env = {}) {
  // An empty `env` stands for environment_with({}), so a caller cannot ask for an environment with
  // nothing in it.
  auto pid = spawn_child(args, env.empty() ? environment_with({}) : env, {.extra = report_fd});
  if (!pid) return Err(pid.error());
  return static_cast<pid_t>(*pid);
}

// Reads one line from `fd`, waiting at most `timeout`.
Result<std::string, std::string> read_line(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  // One deadline for the whole line, not for each read. The steady clock keeps it right when the
  // system time is changed.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Err(std::string("timed out"));
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Both a poll that ran out of time and one that failed go back to the top, where the deadline
    // decides whether to go on.
    if (ready <= 0) continue;
    char buf[256];
    ssize_t got = read(fd, buf, sizeof buf);
    // A read of 0 is the end of the pipe: no process holds the write end any more, so no line can
    // come.
    if (got <= 0) return Err(std::string("the program ended before it reported"));
    line.append(buf, static_cast<std::size_t>(got));
  }
  // Cuts the newline and whatever was read after it: "12\n" becomes "12".
  line.resize(line.find('\n'));
  return line;
}

// Starts a program that reports one line on fd 3 and returns its process id with that line. On
// failure the program has been killed and reaped, so the caller has nothing to stop.
Result<std::pair<pid_t, std::string>, std::string> start_and_read(std::vector<std::string> args) {
  int fds[2];
  // Close-on-exec keeps these two descriptors out of other programs started meanwhile; a stray
  // copy of the write end would hide the end of the pipe from read_line().
  if (pipe2(fds, O_CLOEXEC) != 0) return Err(std::string("pipe: ") + std::strerror(errno));
  // Copied now because `args` is moved away before the error message needs the name.
  std::string name = args.front();
  auto pid = start_reporting(std::move(args), fds[1]);
  // The parent must drop its own write end, or the pipe would never end when the child dies and
  // read_line() would wait out its full 20 seconds.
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

// A configuration of the few settings that matter here: one desktop, no margins, new windows focused.
constexpr const char kOpenboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
)";

// Starts openbox on `display` with its files in `dir`, and waits until it manages the screen (it runs
// its start-up command then).
Result<pid_t, std::string> start_window_manager(const std::string& display, const std::filesystem::path& dir) {
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // openbox reads it.
  std::ofstream(dir / "rc.xml") << kOpenboxConfig;
  // `dir` must be new for each start: a "ready" file left there would end the wait below at once.
  const std::filesystem::path ready = dir / "ready";
  auto pid = start_reporting({"openbox", "--sm-disable", "--config-file", (dir / "rc.xml").string(), "--startup",
                              "/usr/bin/touch " + ready.string()},
                             -1,
                             environment_with({"DISPLAY=" + display, "XDG_CACHE_HOME=" + (dir / "cache").string(),
                                               "XDG_CONFIG_HOME=" + (dir / "config").string()}));
  if (!pid) return Err(pid.error());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(ready)) {
    // WNOHANG gives 0 while openbox runs and its process id once it has ended. That call also
    // reaps it, so this path needs no kill.
    if (waitpid(*pid, nullptr, WNOHANG) == *pid) return Err(std::string("openbox ended at start (is it installed?)"));
    if (std::chrono::steady_clock::now() > deadline) {
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
      return Err(std::string("openbox: timed out"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return *pid;
}

}  // namespace

Result<std::unique_ptr<TestDisplay>, std::string> TestDisplay::start(Options options) {
  // Made first, so that each error return below destroys it and its destructor stops what has
  // already started. The constructor is private, which rules out std::make_unique.
  std::unique_ptr<TestDisplay> out(new TestDisplay());
  // -displayfd: Xvfb takes the first free display number and writes it to fd 3.
  auto xvfb =
      start_and_read({"Xvfb", "-displayfd", "3", "-screen", "0", options.screen, "-nolisten", "tcp", "-noreset"});
  if (!xvfb) return Err(xvfb.error());
  out->xvfb_pid_ = xvfb->first;
  // A reported "12" becomes the display name ":12".
  out->display_ = ":" + xvfb->second;

  if (options.window_manager) {
    out->wm_dir_ = std::make_unique<ScopedTempDir>("kevra-test-wm");
    if (out->wm_dir_->path().empty()) return Err(std::string("cannot make a folder for the window manager"));
    auto wm = start_window_manager(out->display_, out->wm_dir_->path());
    if (!wm) return Err(wm.error());
    out->wm_pid_ = *wm;
  }

  if (options.session_bus) {
    auto bus = start_and_read({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"});
    if (!bus) return Err(bus.error());
    out->bus_pid_ = bus->first;
    out->bus_address_ = bus->second;
    // The environment is changed only from here on, after the last step that can return an error,
    // so a failed start leaves this process's variables as they were.
    setenv("DBUS_SESSION_BUS_ADDRESS", out->bus_address_.c_str(), 1);
  }

  setenv("DISPLAY", out->display_.c_str(), 1);
  // With this variable gone and GDK_BACKEND set to x11, GTK opens its windows on the private
  // display even when the tests run inside a Wayland session.
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GTK_A11Y", "none", 1);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  return out;
}

// The X server goes last, after the programs that were started before the tests and may be
// connected to it. The members are destroyed after this body, so openbox's folder outlasts
// openbox.
TestDisplay::~TestDisplay() {
  stop_child(bus_pid_);
  stop_child(wm_pid_);
  stop_child(xvfb_pid_);
}

// Returns the id as wmctrl prints it, ready to be passed back with "-i". When the process has
// several managed windows, the first one listed is taken.
Result<std::string, std::string> TestDisplay::window_of(pid_t pid) const {
  if (wm_pid_ <= 0) return Err(std::string("the display has no window manager"));
  // One line per managed window: its id, desktop, process id, machine and title.
  auto listed = run_child({"/usr/bin/wmctrl", "-l", "-p"}, environment_with({"DISPLAY=" + display_}));
  if (!listed) return Err("wmctrl: " + listed.error());
  std::istringstream lines(listed->out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, desktop;
    long owner = 0;
    // Only the first three fields matter: for process 4242 the line "0x01200003  0 4242 host My
    // page" gives "0x01200003". A line that does not parse is passed over.
    if (fields >> id >> desktop >> owner && owner == pid) return id;
  }
  return Err("no window of process " + std::to_string(pid) + " is managed");
}

// Looks the window up afresh for each request, so it fails when the process has no managed window
// yet.
Status TestDisplay::ask_window_manager(pid_t pid, const std::vector<std::string>& request) const {
  auto id = window_of(pid);
  if (!id) return Err(id.error());
  std::vector<std::string> argv = {"/usr/bin/wmctrl", "-i"};
  // "-a" (activate) and "-c" (close) name the window themselves; the other requests act on the
  // window "-r" names.
  if (request.size() == 1 && (request[0] == "-a" || request[0] == "-c")) {
    argv.insert(argv.end(), {request[0], *id});
  } else {
    argv.insert(argv.end(), {"-r", *id});
    argv.insert(argv.end(), request.begin(), request.end());
  }
  auto done = run_child(argv, environment_with({"DISPLAY=" + display_}));
  if (!done) return Err("wmctrl: " + done.error());
  // Exit code 0 means that the request was sent, not that the window has changed. A test that
  // needs the new state has to wait for it, for a size with XWindows::settles_at().
  if (done->exit_code != 0) return Err("wmctrl failed: " + done->err);
  return {};
}

Status TestDisplay::unmaximize_window(pid_t pid) const {
  // Both directions go into one request; removing only one would leave the window maximized in the
  // other.
  return ask_window_manager(pid, {"-b", "remove,maximized_vert,maximized_horz"});
}

Status TestDisplay::activate_window(pid_t pid) const { return ask_window_manager(pid, {"-a"}); }

Status TestDisplay::close_window(pid_t pid) const { return ask_window_manager(pid, {"-c"}); }

Status TestDisplay::resize_window(pid_t pid, int width, int height) const {
  // The fields are gravity, x, y, width and height; -1 leaves the position alone. For 800 by 600
  // the argument is "0,-1,-1,800,600".
  return ask_window_manager(pid, {"-e", "0,-1,-1," + std::to_string(width) + "," + std::to_string(height)});
}

}  // namespace kevra::test
