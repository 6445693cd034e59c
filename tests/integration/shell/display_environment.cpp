// One private display and one private data directory for the whole test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/display/test_display.h"

namespace {

class ShellTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto started = kevra::test::TestDisplay::start();
    ASSERT_TRUE(started.ok()) << started.error();
    display_ = std::move(started.value());
    char pattern[] = "/tmp/kevra-shell-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and home_ can be
    // taken only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    // Set before the first test runs; the 1 overwrites inherited values, which keeps the user's
    // own directories out of the tests.
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
  }
  void TearDown() override {
    display_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

 private:
  std::unique_ptr<kevra::test::TestDisplay> display_;
  std::filesystem::path home_;
};

// This initializer registers the environment before main runs the tests; googletest owns and
// deletes the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

}  // namespace
