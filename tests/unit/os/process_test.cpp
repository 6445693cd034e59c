/*
 * Starts real child programs and checks what they receive and what the caller learns: streams,
 * arguments, exit codes, error texts and open descriptors. The four kinds of start differ in
 * whether they capture, wait, detach or run an already open file. Children that nobody waits for
 * report through files in the temporary directory, which the tests poll. Those names carry the
 * process id to keep concurrent runs apart, and a leftover must be removed first where its
 * presence is the signal. The remaining tests cover the program's own path and the temporary
 * directory.
 */
#include "platform/os/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "platform/os/executable_path.h"
#include "platform/os/temp_dir.h"

namespace kevra::os {
namespace {

namespace fs = std::filesystem;

// The exit status 3 is part of a successful result: only a failure to start is an error.
TEST(Process, CapturesBothStreamsAndExitStatusWithEmptyInput) {
  // `cat` reads standard input: it must see an empty stream and end at once.
  auto run = run_captured("sh", {"-c", "cat; printf 'out\\n'; printf 'err' >&2; exit 3"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->stdout_bytes, "out\n");
  EXPECT_EQ(run->stderr_bytes, "err");
  EXPECT_EQ(run->exit_status, 3);
}

// 300000 bytes exceed the usual 64 KiB of a Linux pipe, and the child fills standard output before
// it touches standard error. A parent that read standard error to its end first would wait forever
// on a child blocked in its first write.
TEST(Process, CapturesLargeOutputOnBothStreamsWithoutDeadlock) {
  auto run = run_captured("sh", {"-c", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->stdout_bytes.size(), 300000u);
  EXPECT_EQ(run->stderr_bytes.size(), 300000u);
}

// printf repeats its format for each further argument, so every "|" marks one argument's end. A
// split at the blank would add a mark, and a shell in between would replace "$HOME".
TEST(Process, ArgumentsArePassedUnsplitAndUninterpreted) {
  auto run = run_captured("printf", {"%s|", "a b", "$HOME", "--", "-x"}, CREATE_NO_WINDOW);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->stdout_bytes, "a b|$HOME|--|-x|");
}

TEST(Process, MissingProgramIsProgramNotFound) {
  auto captured = run_captured("kevra-no-such-program", {});
  ASSERT_FALSE(captured);
  EXPECT_EQ(captured.error(), "program not found");
  // Here the program is given by path instead of a name to search for. A detached start must also
  // report the failure to its caller, although it does not wait for the child.
  auto spawned = spawn_detached("/nonexistent/kevra-no-such-program", {}, ChildOutput::Discarded);
  ASSERT_FALSE(spawned);
  EXPECT_EQ(spawned.error(), "program not found");
}

TEST(Process, OtherFailuresCarryTheSystemText) {
  EXPECT_EQ(system_error_text(EACCES), "Permission denied (os error 13)");
  // A file that exists but may not be run.
  const fs::path file = fs::path(temp_dir()) / ("kevra-noexec-" + std::to_string(::getpid()));
  std::ofstream(file) << "#!/bin/sh\n";
  // These permissions replace the old ones and leave no execute bit. The file is found, so the
  // error must differ from that of a missing program.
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
  // After "sh -c" and its script, the next argument becomes $0. The path thus reaches the shell as
  // data and needs only the quotes around "$0". The sleep leaves time for the check that the
  // marker is not there yet.
  auto started = spawn_detached("sh", {"-c", "sleep 0.2; echo done > \"$0\"", marker.string()}, ChildOutput::Discarded);
  ASSERT_TRUE(started) << started.error();
  EXPECT_FALSE(fs::exists(marker));  // spawn_detached returned before the child finished
  // Polls for up to 100 times 50 ms, five seconds, and stops as soon as the marker appears.
  for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(marker));
  fs::remove(marker);
}

// Gives the first line without its line break, which suits the one-line output of readlink. A file
// that cannot be opened gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

TEST(Process, WaitedRunGivesTheExitCodeAndConnectsStreamsAsAsked) {
  const fs::path where = fs::path(temp_dir()) / ("kevra-waited-" + std::to_string(::getpid()));
  // What the test's own standard input is connected to. OutputDiscarded must leave the child on
  // that same input, while Discarded also replaces it with /dev/null.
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
    // The child looks at standard error to judge the output side, because its standard output is
    // redirected into the report file at that moment.
    auto code = run_waited(
        "sh",
        {"-c", "readlink /proc/self/fd/0 > \"$0.in\"; readlink /proc/self/fd/2 > \"$0.err\"; exit 7", where.string()},
        c.output);
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 7);
    EXPECT_EQ(read_file(where.string() + ".in"), c.input);
    EXPECT_EQ(read_file(where.string() + ".err"), c.output_target);
  }
  // The shell kills itself, so it ends by a signal and has no exit code; -1 stands for that and is
  // still a successful result.
  auto killed = run_waited("sh", {"-c", "kill -9 $$"}, ChildOutput::Inherited);
  ASSERT_TRUE(killed) << killed.error();
  EXPECT_EQ(*killed, -1);
  auto missing = run_waited("kevra-no-such-program", {}, ChildOutput::Inherited);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "program not found");
  fs::remove(where.string() + ".in");
  fs::remove(where.string() + ".err");
}

// One way of starting a child, named for the failure message.
struct StartCase {
  const char* start;
  std::function<Status()> run;
};

// Whether a start succeeded, without what it gave.
template <typename T>
Status ok(Result<T, std::string> result) {
  // Dropping the value lets starts with different result types share the one signature of
  // StartCase, while the error text is kept.
  if (!result) return Err(std::move(result).error());
  return {};
}

// Descriptors left open across exec, as a library of the parent may leave them: a device, both ends
// of a pipe, and one far above the rest.
class LeakyDescriptors {
 public:
  LeakyDescriptors() {
    // Opened without O_CLOEXEC on purpose, as is the pipe below, since a descriptor with that flag
    // would vanish at exec and prove nothing.
    fds_.push_back(::open("/dev/urandom", O_RDONLY));
    int ends[2];
    if (::pipe(ends) == 0) fds_.insert(fds_.end(), {ends[0], ends[1]});
    // F_DUPFD gives the lowest free number from 200 up, so closing just a few low descriptors in
    // the child would not pass.
    fds_.push_back(::fcntl(fds_[0], F_DUPFD, 200));
  }
  ~LeakyDescriptors() {
    for (int fd : fds_) ::close(fd);
  }
  // A copy would close the same descriptors a second time, perhaps after their numbers had been
  // reused.
  LeakyDescriptors(const LeakyDescriptors&) = delete;
  LeakyDescriptors& operator=(const LeakyDescriptors&) = delete;
  bool ok() const {
    for (int fd : fds_) {
      if (fd < 0) return false;
    }
    // A failed pipe adds no entries, so the size reveals it; the other failures show as negative
    // numbers.
    return fds_.size() == 4;
  }

 private:
  std::vector<int> fds_;
};

// What the descriptor recorder wrote to `file`, once it is there: descriptor number to what it names.
std::map<int, std::string> recorded_descriptors(const fs::path& file) {
  // Waits at most 200 times 25 ms, five seconds. If the file never appears the map stays empty and
  // the caller's size check fails.
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::map<int, std::string> fds;
  std::ifstream in(file);
  int fd = -1;
  std::string target;
  while (in >> fd >> target) fds[fd] = target;
  return fds;
}

TEST(Process, EveryStartGivesTheChildOnlyItsStandardStreams) {
  LeakyDescriptors leaky;
  ASSERT_TRUE(leaky.ok());
  const std::string recorder = KEVRA_FAKE_DESCRIPTOR_RECORDER;
  const fs::path out = fs::path(temp_dir()) / ("kevra-descriptors-" + std::to_string(::getpid()));
  // This descriptor closes on exec, unlike the leaked ones, so the start from a descriptor has to
  // keep it available to the child itself.
  const int program_fd = ::open(recorder.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(program_fd, 0);
  const StartCase cases[] = {
      {"captured", [&] { return ok(run_captured(recorder, {out.string()})); }},
      {"waited, inherited", [&] { return ok(run_waited(recorder, {out.string()}, ChildOutput::Inherited)); }},
      {"waited, discarded", [&] { return ok(run_waited(recorder, {out.string()}, ChildOutput::Discarded)); }},
      {"detached", [&] { return spawn_detached(recorder, {out.string()}, ChildOutput::OutputDiscarded); }},
      {"from a descriptor",
       [&] { return spawn_file_detached(program_fd, "recorder", {out.string()}, ChildOutput::OutputDiscarded); }},
  };
  for (const auto& c : cases) {
    // Without this, a round could read the list left by the start before it.
    fs::remove(out);
    Status started = c.run();
    ASSERT_TRUE(started) << c.start << ": " << started.error();
    auto fds = recorded_descriptors(out);
    std::ostringstream seen;
    for (const auto& [fd, target] : fds) seen << fd << " " << target << "; ";
    const bool from_fd = std::string(c.start) == "from a descriptor";
    // Three standard streams, and for the start from a descriptor also the program file.
    EXPECT_EQ(fds.size(), from_fd ? 4u : 3u) << c.start << ": " << seen.str();
    for (int fd : {0, 1, 2}) EXPECT_TRUE(fds.count(fd)) << c.start << ": " << seen.str();
    // The program file it runs from, at the one number the start gives it.
    if (from_fd) {
      // Indexing a map adds an empty entry if 3 is absent, so the comparison then fails. The
      // canonical path has its symbolic links resolved, as the descriptor's target has.
      EXPECT_EQ(fds[3], fs::canonical(recorder).string()) << seen.str();
    }
  }
  ::close(program_fd);
  fs::remove(out);
}

// The system takes C strings, which end at the first NUL: "sh\0x" would run as "sh" and "a\0b"
// would arrive as "a". Each kind of start must therefore refuse both places before a child runs,
// with the text for EINVAL.
TEST(Process, ANulInTheProgramOrAnArgumentIsRefusedAndNothingStarts) {
  const fs::path marker = fs::path(temp_dir()) / ("kevra-nul-" + std::to_string(::getpid()));
  fs::remove(marker);
  const std::string touch = "touch '" + marker.string() + "'";
  // The explicit length 4 keeps the NUL and the "x"; built from the pointer alone, the string
  // would stop after "sh".
  const std::string sh_nul("sh\0x", 4);
  const std::string arg_nul("a\0b", 3);
  const int sh_fd = ::open("/bin/sh", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(sh_fd, 0);
  const StartCase cases[] = {
      {"captured, program",
       [&] {
         return ok(run_captured(sh_nul, {"-c", touch}));
       }},
      {"captured, argument",
       [&] {
         return ok(run_captured("sh", {"-c", touch, arg_nul}));
       }},
      {"waited, program",
       [&] {
         return ok(run_waited(sh_nul, {"-c", touch}, ChildOutput::Discarded));
       }},
      {"waited, argument",
       [&] {
         return ok(run_waited("sh", {"-c", touch, arg_nul}, ChildOutput::Inherited));
       }},
      {"detached, program",
       [&] {
         return spawn_detached(sh_nul, {"-c", touch}, ChildOutput::Discarded);
       }},
      {"detached, argument",
       [&] {
         return spawn_detached("sh", {"-c", touch, arg_nul}, ChildOutput::Discarded);
       }},
      {"from a descriptor, name",
       [&] {
         return spawn_file_detached(sh_fd, sh_nul, {"-c", touch}, ChildOutput::Discarded);
       }},
      {"from a descriptor, argument",
       [&] {
         return spawn_file_detached(sh_fd, "sh", {"-c", touch, arg_nul}, ChildOutput::Discarded);
       }},
  };
  for (const auto& c : cases) {
    Status started = c.run();
    EXPECT_FALSE(started) << c.start;
    if (!started) {
      EXPECT_EQ(started.error(), "Invalid argument (os error 22)") << c.start;
    }
  }
  // A detached child could still be on its way when its start returns, so the marker's absence is
  // judged only after a pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(marker)) << "a refused start ran the program";
  // The same start without the NUL does run.
  ASSERT_TRUE(run_waited("sh", {"-c", touch, "ab"}, ChildOutput::Discarded));
  // This makes the absence above meaningful: the same touch command does create the marker when it
  // runs.
  EXPECT_TRUE(fs::exists(marker));
  ::close(sh_fd);
  fs::remove(marker);
}

TEST(ExecutablePath, IsThisTestProgram) {
  auto path = executable_path();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(fs::path(*path).is_absolute());
  // The expected name is that of the built test program, so renaming it means changing this text.
  EXPECT_EQ(fs::path(*path).filename(), "unit_os_process");
}

TEST(TempDir, FollowsTmpdirAndFallsBackToTmp) {
  const char* saved = std::getenv("TMPDIR");
  // Copied because the pointer from getenv may no longer hold the old value once setenv has
  // changed the variable.
  const std::string restore = saved ? saved : "";
  ::setenv("TMPDIR", "/var/tmp/kevra", 1);
  EXPECT_EQ(temp_dir(), fs::path("/var/tmp/kevra"));
  ::setenv("TMPDIR", "", 1);
  // An empty TMPDIR counts as unset.
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
  // An originally absent variable is removed again, not set to empty, so the process environment
  // ends as it began.
  if (saved)
    ::setenv("TMPDIR", restore.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace kevra::os
