// One private display and one private data directory for the whole test program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kevra/build_config.h"
#include "tests/support/display/test_display.h"
#include "tests/support/shell_harness/private_trust.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"
#include "tests/support/tls_server/tls_server.h"

namespace {

class ShellTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // First, while the process has one thread: the TLS tests need the test CA trusted (root only;
    // they are skipped otherwise).
    if (auto pki = kevra::test::test_pki(); pki.ok()) {
      kevra::Status trusted = kevra::test::trust_in_private_mounts(
          (*pki)->ca_file, {kevra::build_config::kAppHost, "mismatch.kevra-test.invalid"});
      if (!trusted) std::fprintf(stderr, "TLS tests skipped: %s\n", trusted.error().c_str());
    }
    auto started = kevra::test::TestDisplay::start();
    ASSERT_TRUE(started.ok()) << started.error();
    display_ = std::move(started.value());
    home_ = std::make_unique<kevra::test::ScopedTempDir>("kevra-shell-test", "/tmp");
    ASSERT_FALSE(home_->path().empty());
    setenv("XDG_DATA_HOME", (home_->path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_->path() / "cache").c_str(), 1);
  }
  void TearDown() override {
    display_.reset();
    home_.reset();
  }

 private:
  std::unique_ptr<kevra::test::TestDisplay> display_;
  std::unique_ptr<kevra::test::ScopedTempDir> home_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

}  // namespace
