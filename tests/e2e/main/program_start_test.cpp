// The real program's start-up, as a caller of the process sees it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/support/process/child_process.h"

namespace kevra {
namespace {

// Without a display the shell application cannot be built: a fatal error, one line, no clean exit.
TEST(ProgramStart, ShellBuildFailureIsFatalWithItsMessage) {
  const auto env = test::environment_with({"DISPLAY", "WAYLAND_DISPLAY", "KEVRA_SHARED_SIGNIN=0"});
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{KEVRA_PROGRAM}, {KEVRA_PROGRAM, "https://elsewhere.example/", "\xFF"}}) {
    auto run = test::run_child(argv, env);
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->exit_code, -1);
    EXPECT_EQ(run->signal, SIGABRT);
    EXPECT_EQ(run->out, "");
    const std::string prefix = "error while running kevra desktop shell: ";
    EXPECT_EQ(run->err.substr(0, prefix.size()), prefix) << run->err;
    ASSERT_FALSE(run->err.empty());
    EXPECT_GT(run->err.size(), prefix.size() + 1) << "the shell's error follows the prefix";
    EXPECT_EQ(run->err.find('\n'), run->err.size() - 1) << run->err;
  }
}

}  // namespace
}  // namespace kevra
