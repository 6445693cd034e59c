#include "platform/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace kevra::os {

namespace {

std::string spawn_error_text(int error_number) {
  if (error_number == ENOENT) return "program not found";
  return system_error_text(error_number);
}

// argv for posix_spawnp: the program name first, then the arguments, then null. The pointers refer
// into the caller's strings, which outlive the call.
std::vector<char*> make_argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

class FileActions {
 public:
  FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads both pipes to their end, whichever fills first, so a child that writes much to one stream
// never blocks on the other.
bool drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  char buffer[16384];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_count;
        if (n < 0) return false;
      }
    }
  }
  return true;
}

class SpawnAttributes {
 public:
  // Signals the parent ignores (a library may ignore SIGPIPE for the whole process) are reset to
  // their default in the child, so a started program sees the dispositions it would from a shell.
  SpawnAttributes() {
    ok_ = posix_spawnattr_init(&attributes_) == 0;
    if (!ok_) return;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ok_ = posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  bool ok_ = false;
};

// How one child is started: `exec_path` is looked up through PATH when `search`; `arg0` is its name.
// `keep_fd`, when not -1, stays open in the child as descriptor kKeptFd; `exec_path` then names it.
struct ChildProgram {
  std::string exec_path;
  bool search = true;
  std::string arg0;
  int keep_fd = -1;
};

// The one descriptor beyond the standard streams that a child may get: the program file it runs from.
constexpr int kKeptFd = 3;

// Where the child's standard streams go: /dev/null when asked, else `out_fd`/`err_fd` when not -1,
// else the parent's own.
struct ChildStreams {
  bool null_input = false;
  bool null_output = false;
  int out_fd = -1;
  int err_fd = -1;
};

ChildStreams streams_for(ChildOutput output) {
  return ChildStreams{output == ChildOutput::Discarded, output != ChildOutput::Inherited, -1, -1};
}

// A program argument is a C string: a NUL would cut it short, so the start is refused instead.
bool holds_nul(const ChildProgram& program, const std::vector<std::string>& args) {
  const auto has_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  if (has_nul(program.exec_path) || has_nul(program.arg0)) return true;
  for (const auto& a : args) {
    if (has_nul(a)) return true;
  }
  return false;
}

// The child's descriptors: the kept program file moved to kKeptFd first (before the streams may
// replace its number), then the three streams, then every other descriptor closed, whatever its
// close-on-exec flag; a library of this process may have opened any without it.
int arrange_descriptors(posix_spawn_file_actions_t* actions, const ChildStreams& streams, int keep_fd) {
  int rc = 0;
  // The copy has no close-on-exec flag; a dup2 onto itself clears it (glibc 2.29 and later).
  if (keep_fd >= 0) rc = posix_spawn_file_actions_adddup2(actions, keep_fd, kKeptFd);
  if (rc == 0 && streams.null_input) rc = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0 && streams.null_output) {
    rc = posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions, 1, 2);
  }
  if (rc == 0 && streams.out_fd >= 0) rc = posix_spawn_file_actions_adddup2(actions, streams.out_fd, 1);
  if (rc == 0 && streams.err_fd >= 0) rc = posix_spawn_file_actions_adddup2(actions, streams.err_fd, 2);
  // close_range in the child, or a walk over /proc/self/fd where the kernel lacks it.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(actions, keep_fd >= 0 ? kKeptFd + 1 : 3);
  return rc;
}

// Starts the child with its streams connected as `streams` says; gives its process id.
Result<pid_t, std::string> spawn_child(const ChildProgram& program, const std::vector<std::string>& args,
                                       const ChildStreams& streams) {
  if (holds_nul(program, args)) return Err(system_error_text(EINVAL));
  FileActions actions;
  SpawnAttributes attributes;
  int rc = actions.ok() && attributes.ok() ? 0 : ENOMEM;
  if (rc == 0) rc = arrange_descriptors(actions.get(), streams, program.keep_fd);
  pid_t pid = -1;
  if (rc == 0) {
    auto argv = make_argv(program.arg0, args);
    const char* path = program.exec_path.c_str();
    rc = program.search ? posix_spawnp(&pid, path, actions.get(), attributes.get(), argv.data(), environ)
                        : posix_spawn(&pid, path, actions.get(), attributes.get(), argv.data(), environ);
  }
  if (rc != 0) return Err(spawn_error_text(rc));
  return pid;
}

ChildProgram by_name(std::string_view program) {
  return ChildProgram{std::string(program), true, std::string(program), -1};
}

// Nobody waits for the child; a thread only collects its exit status so it leaves no zombie.
// Without a thread the child is started all the same and stays a zombie until this process ends.
Status spawn_and_reap(const ChildProgram& program, const std::vector<std::string>& args, ChildOutput output) {
  auto started = spawn_child(program, args, streams_for(output));
  if (!started) return Err(std::move(started).error());
  const pid_t pid = *started;
  try {
    std::thread([pid] { wait_for(pid); }).detach();
  } catch (const std::system_error&) {
  }
  return {};
}

}  // namespace

std::string system_error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r gives a pointer that may or may not be the buffer.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

Result<CapturedRun, std::string> run_captured(std::string_view program, const std::vector<std::string>& args,
                                              std::uint32_t /*creation_flags: no console on Linux*/) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return Err(system_error_text(errno));
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    close_fd(out_pipe[0]);
    close_fd(out_pipe[1]);
    return Err(system_error_text(e));
  }
  auto started = spawn_child(by_name(program), args, ChildStreams{true, false, out_pipe[1], err_pipe[1]});
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  if (!started) {
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    return Err(std::move(started).error());
  }
  CapturedRun run;
  int read_error = 0;
  if (!drain(out_pipe[0], err_pipe[0], run.stdout_bytes, run.stderr_bytes)) read_error = errno;
  close_fd(out_pipe[0]);
  close_fd(err_pipe[0]);
  run.exit_status = wait_for(*started);
  if (read_error != 0) return Err(system_error_text(read_error));
  return run;
}

Result<int, std::string> run_waited(std::string_view program, const std::vector<std::string>& args, ChildOutput output,
                                    std::uint32_t /*creation_flags: no console on Linux*/) {
  auto pid = spawn_child(by_name(program), args, streams_for(output));
  if (!pid) return Err(std::move(pid).error());
  return wait_for(*pid);
}

Status spawn_detached(std::string_view program, const std::vector<std::string>& args, ChildOutput output,
                      std::uint32_t /*creation_flags: no console on Linux*/) {
  return spawn_and_reap(by_name(program), args, output);
}

Status spawn_file_detached(int fd, const std::string& arg0, const std::vector<std::string>& args, ChildOutput output) {
  // The child's own view of the descriptor it keeps: the very file that was opened, however its path
  // has changed since.
  return spawn_and_reap(ChildProgram{"/proc/self/fd/" + std::to_string(kKeptFd), false, arg0, fd}, args, output);
}

}  // namespace kevra::os
