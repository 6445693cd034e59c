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

extern char** environ;

namespace kevra::test {
namespace {

struct Strv {
  explicit Strv(const std::vector<std::string>& texts) {
    for (const auto& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
  }
  char** get() { return pointers.data(); }
  std::vector<char*> pointers;
};

std::string take_error(GError* error) {
  std::string text = error->message;
  g_error_free(error);
  return text;
}

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

Result<ChildRun> run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& input) {
  Strv args(argv);
  Strv envp(env);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  g_subprocess_launcher_set_environ(launcher, envp.get());
  GError* error = nullptr;
  GSubprocess* child = g_subprocess_launcher_spawnv(launcher, args.get(), &error);
  g_object_unref(launcher);
  if (child == nullptr) return Err(take_error(error));
  GBytes* stdin_bytes = g_bytes_new(input.data(), input.size());
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  const gboolean talked = g_subprocess_communicate(child, stdin_bytes, nullptr, &out, &err, &error);
  g_bytes_unref(stdin_bytes);
  ChildRun run;
  for (auto [bytes, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
    if (bytes == nullptr) continue;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    text->assign(data, size);
    g_bytes_unref(bytes);
  }
  if (!talked) {
    g_object_unref(child);
    return Err(take_error(error));
  }
  g_subprocess_wait(child, nullptr, nullptr);
  if (g_subprocess_get_if_exited(child)) run.exit_code = g_subprocess_get_exit_status(child);
  if (g_subprocess_get_if_signaled(child)) run.signal = g_subprocess_get_term_sig(child);
  g_object_unref(child);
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
    if (getppid() != parent) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(fds.in >= 0 ? fds.in : null_fd, 0);
    dup2(fds.out >= 0 ? fds.out : null_fd, 1);
    dup2(fds.err >= 0 ? fds.err : null_fd, 2);
    if (fds.extra >= 0) {
      if (fds.extra == fds.extra_number) {
        fcntl(fds.extra, F_SETFD, 0);
      } else {
        dup2(fds.extra, fds.extra_number);
      }
    }
    for (int fd = 3; fd < 1024; ++fd) {
      if (fds.extra < 0 || fd != fds.extra_number) close(fd);
    }
    execvpe(args.get()[0], args.get(), envp.get());
    _exit(127);
  }
  return static_cast<int>(pid);
}

Result<RunningChild> start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Strv args(argv);
  Strv envp(env);
  GPid pid = 0;
  gint out = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, args.get(), envp.get(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                nullptr, &out, nullptr, &error)) {
    return Err(take_error(error));
  }
  return RunningChild{pid, out};
}

std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

std::string read_line(const RunningChild& child) { return read_line(child.out_fd); }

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
  for (const auto& o : overrides) {
    if (o.find('=') != std::string::npos) result.push_back(o);
  }
  return result;
}

}  // namespace kevra::test
