#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/os/executable_path.h"
#include "platform/os/temp_dir.h"

namespace kevra::os {
namespace {

namespace fs = std::filesystem;

TEST(Process, CapturesBothStreamsAndExitStatusWithEmptyInput) {
  // `cat` reads standard input: it must see an empty stream and end at once.
  auto run = run_captured("sh", {"-c", "cat; printf 'out\\n'; printf 'err' >&2; exit 3"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->stdout_bytes, "out\n");
  EXPECT_EQ(run->stderr_bytes, "err");
  EXPECT_EQ(run->exit_status, 3);
}

TEST(Process, CapturesLargeOutputOnBothStreamsWithoutDeadlock) {
  auto run = run_captured("sh", {"-c", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->stdout_bytes.size(), 300000u);
  EXPECT_EQ(run->stderr_bytes.size(), 300000u);
}

TEST(Process, ArgumentsArePassedUnsplitAndUninterpreted) {
  auto run = run_captured("printf", {"%s|", "a b", "$HOME", "--", "-x"}, CREATE_NO_WINDOW);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->stdout_bytes, "a b|$HOME|--|-x|");
}

TEST(Process, MissingProgramIsProgramNotFound) {
  auto captured = run_captured("kevra-no-such-program", {});
  ASSERT_FALSE(captured);
  EXPECT_EQ(captured.error(), "program not found");
  auto spawned = spawn_detached("/nonexistent/kevra-no-such-program", {}, ChildOutput::Discarded);
  ASSERT_FALSE(spawned);
  EXPECT_EQ(spawned.error(), "program not found");
}

TEST(Process, OtherFailuresCarryTheSystemText) {
  EXPECT_EQ(system_error_text(EACCES), "Permission denied (os error 13)");
  // A file that exists but may not be run.
  const fs::path file = fs::path(temp_dir()) / ("kevra-noexec-" + std::to_string(::getpid()));
  std::ofstream(file) << "#!/bin/sh\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  auto run = run_captured(file.string(), {});
  fs::remove(file);
  ASSERT_FALSE(run);
  // Root may read everything but still needs an execute bit.
  EXPECT_EQ(run.error(), "Permission denied (os error 13)");
}

TEST(Process, DetachedChildRunsWithoutBeingWaitedFor) {
  const fs::path marker = fs::path(temp_dir()) / ("kevra-detached-" + std::to_string(::getpid()));
  fs::remove(marker);
  auto started = spawn_detached("sh", {"-c", "sleep 0.2; echo done > \"$0\"", marker.string()}, ChildOutput::Discarded);
  ASSERT_TRUE(started) << started.error();
  EXPECT_FALSE(fs::exists(marker));  // spawn_detached returned before the child finished
  for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(marker));
  fs::remove(marker);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

TEST(Process, WaitedRunGivesTheExitCodeAndConnectsStreamsAsAsked) {
  const fs::path where = fs::path(temp_dir()) / ("kevra-waited-" + std::to_string(::getpid()));
  const std::string own_input = fs::read_symlink("/proc/self/fd/0").string();
  struct Case {
    ChildOutput output;
    std::string input, output_target;
  };
  const Case cases[] = {
      {ChildOutput::OutputDiscarded, own_input, "/dev/null"},
      {ChildOutput::Discarded, "/dev/null", "/dev/null"},
  };
  for (const auto& c : cases) {
    auto code = run_waited(
        "sh",
        {"-c", "readlink /proc/self/fd/0 > \"$0.in\"; readlink /proc/self/fd/2 > \"$0.err\"; exit 7", where.string()},
        c.output);
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 7);
    EXPECT_EQ(read_file(where.string() + ".in"), c.input);
    EXPECT_EQ(read_file(where.string() + ".err"), c.output_target);
  }
  auto killed = run_waited("sh", {"-c", "kill -9 $$"}, ChildOutput::Inherited);
  ASSERT_TRUE(killed) << killed.error();
  EXPECT_EQ(*killed, -1);
  auto missing = run_waited("kevra-no-such-program", {}, ChildOutput::Inherited);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "program not found");
  fs::remove(where.string() + ".in");
  fs::remove(where.string() + ".err");
}

TEST(ExecutablePath, IsThisTestProgram) {
  auto path = executable_path();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(fs::path(*path).is_absolute());
  EXPECT_EQ(fs::path(*path).filename(), "unit_os_process");
}

TEST(TempDir, FollowsTmpdirAndFallsBackToTmp) {
  const char* saved = std::getenv("TMPDIR");
  const std::string restore = saved ? saved : "";
  ::setenv("TMPDIR", "/var/tmp/kevra", 1);
  EXPECT_EQ(temp_dir(), fs::path("/var/tmp/kevra"));
  ::setenv("TMPDIR", "", 1);
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
  if (saved)
    ::setenv("TMPDIR", restore.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace kevra::os
