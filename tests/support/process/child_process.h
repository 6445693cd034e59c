// Running a test's child processes with an environment of the test's choosing.
#pragma once

#include <string>
#include <vector>

#include "platform/base/result.h"

namespace kevra::test {

struct ChildRun {
  int exit_code = -1;  // -1 when the child ended by a signal
  int signal = 0;      // the signal that ended it, else 0
  std::string out;
  std::string err;
};

// Runs argv[0] (a path) with exactly `env` ("NAME=value" texts) and `input` as its standard input,
// and waits, capturing both output streams whole.
Result<ChildRun> run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& input = "");

// The descriptors a spawned child gets: its standard streams (-1: /dev/null) and, unless `extra` is
// -1, `extra` as descriptor number `extra_number` (a daemon's report channel).
struct ChildDescriptors {
  int in = -1;
  int out = -1;
  int err = -1;
  int extra = -1;
  int extra_number = 3;
};

// fork + exec of argv[0] (searched on PATH when it holds no slash) with exactly `env` and no other
// descriptor of this process. The child gets SIGTERM when the thread that started it ends, so a
// crashed test leaves no daemon behind. Gives its process id.
Result<int> spawn_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        const ChildDescriptors& fds = {});

// A child left running: its process id and the read end of its standard output.
struct RunningChild {
  int pid = -1;
  int out_fd = -1;
};
Result<RunningChild> start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env);
// Reads `fd` up to and without the next line feed ("" at its end).
std::string read_line(int fd);
// Reads the child's standard output up to and without the next line feed ("" at its end).
std::string read_line(const RunningChild& child);
// Waits for the child and gives its exit code (-1 for a signal); closes its pipe.
int wait_child(RunningChild& child);

// Ends a child of this process: SIGTERM, up to 2 s to go, then SIGKILL; reaps it and sets pid to -1.
// Does nothing for a pid of 0 or less.
void stop_child(int& pid);

// This process's environment with `overrides` ("NAME=value") laid over it; "NAME" alone removes it.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides);

}  // namespace kevra::test
