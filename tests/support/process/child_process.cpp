/*
 * Starts and ends child processes for tests in three ways. run_child feeds a program its input and
 * returns once it has ended, with its output collected. start_child leaves one running with its
 * standard output on a pipe, for read_line and then wait_child. spawn_child forks by hand to
 * control the descriptors and the parent-death signal, and stop_child ends such a child. Children
 * of the last two stay as zombies after exit until they are waited for.
 */
#include "tests/support/process/child_process.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/os/glib_ptr.h"

extern char** environ;

namespace kevra::test {
namespace {

// A null-terminated argument array that borrows the strings' storage, so the source vector must
// outlive it unchanged.
struct Strv {
  explicit Strv(const std::vector<std::string>& texts) {
    for (const auto& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
  }
  char** get() { return pointers.data(); }
  std::vector<char*> pointers;
};

// Without '=' the whole entry is the name, which lets environment_with match a bare "NAME".
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

Result<ChildRun> run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& input) {
  Strv args(argv);
  Strv envp(env);
  os::GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE)));
  g_subprocess_launcher_set_environ(launcher.get(), envp.get());
  GError* raw_error = nullptr;
  os::GObjectPtr<GSubprocess> child(g_subprocess_launcher_spawnv(launcher.get(), args.get(), &raw_error));
  if (!child) return Err(std::string(os::GErrorPtr(raw_error)->message));
  os::GBytesPtr stdin_bytes(g_bytes_new(input.data(), input.size()));
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  // Writes the input and drains both outputs together, so a child that fills one pipe cannot block
  // the exchange.
  const gboolean talked = g_subprocess_communicate(child.get(), stdin_bytes.get(), nullptr, &out, &err, &raw_error);
  os::GErrorPtr error(raw_error);
  ChildRun run;
  os::GBytesPtr out_bytes(out);
  os::GBytesPtr err_bytes(err);
  for (auto [bytes, text] : {std::pair{out_bytes.get(), &run.out}, std::pair{err_bytes.get(), &run.err}}) {
    if (bytes == nullptr) continue;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    text->assign(data, size);
  }
  if (!talked) return Err(std::string(error->message));
  g_subprocess_wait(child.get(), nullptr, nullptr);
  // Only one of these two cases applies, so the other field keeps its default: exit_code -1 after
  // a signal, signal 0 after an exit.
  if (g_subprocess_get_if_exited(child.get())) run.exit_code = g_subprocess_get_exit_status(child.get());
  if (g_subprocess_get_if_signaled(child.get())) run.signal = g_subprocess_get_term_sig(child.get());
  return run;
}

Result<int> spawn_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        const ChildDescriptors& fds) {
  Strv args(argv);
  Strv envp(env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return Err(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent id
    // reveals that.
    if (getppid() != parent) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(fds.in >= 0 ? fds.in : null_fd, 0);
    dup2(fds.out >= 0 ? fds.out : null_fd, 1);
    dup2(fds.err >= 0 ? fds.err : null_fd, 2);
    if (fds.extra >= 0) {
      // dup2 onto the same number does nothing and would leave a close-on-exec flag set, so it is
      // cleared by hand; a real copy starts without the flag.
      if (fds.extra == fds.extra_number) {
        fcntl(fds.extra, F_SETFD, 0);
      } else {
        dup2(fds.extra, fds.extra_number);
      }
    }
    // Must follow the copying above, since it closes the originals: with extra 7 and extra_number
    // 3, 7 is closed and 3 stays.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fds.extra < 0 || fd != fds.extra_number) close(fd);
    }
    execvpe(args.get()[0], args.get(), envp.get());
    // Reached only when exec failed. The caller already holds a pid by then and learns of the
    // failure as exit code 127. _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  return static_cast<int>(pid);
}

Result<RunningChild> start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Strv args(argv);
  Strv envp(env);
  GPid pid = 0;
  gint out = -1;
  GError* raw_error = nullptr;
  // G_SPAWN_DO_NOT_REAP_CHILD keeps the process a direct child, which the waitpid in wait_child
  // needs.
  if (!g_spawn_async_with_pipes(nullptr, args.get(), envp.get(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                nullptr, &out, nullptr, &raw_error)) {
    return Err(std::string(os::GErrorPtr(raw_error)->message));
  }
  return RunningChild{pid, out};
}

std::string read_line(int fd) {
  // Reading byte by byte leaves everything after the line feed in the pipe for the next call.
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

std::string read_line(const RunningChild& child) { return read_line(child.out_fd); }

// The pipe is closed only after the child has ended, so a child that writes more than the pipe
// holds has to be read first.
int wait_child(RunningChild& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (child.out_fd >= 0) close(child.out_fd);
  child.out_fd = -1;
  child.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop_child(int& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught or ignored, so a blocking wait is enough here.
  waitpid(pid, nullptr, 0);
  pid = -1;
}

std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                      [&](const std::string& o) { return name_of(o) == name_of(entry); });
    if (!replaced) result.emplace_back(entry);
  }
  // Given {"HOME=/tmp/x", "LANG"}, the loop above drops both inherited entries and this one adds
  // back only HOME, so LANG is gone.
  for (const auto& o : overrides) {
    if (o.find('=') != std::string::npos) result.push_back(o);
  }
  return result;
}

}  // namespace kevra::test
