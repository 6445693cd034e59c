// The two maintenance flags, run as a program of their own against a real keyring, in a network
// namespace of their own (the logout exchange then fails at once) and without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shared-signin/src/net/signout_stamp.h"
#include "tests/support/e2e/program_under_test.h"
#include "tests/support/keyring/keyring_session.h"
#include "tests/support/process/child_process.h"

namespace kevra::signin {
namespace {

namespace fs = std::filesystem;
using test::ChildRun;
using test::KeyringSession;

// The flags step alone, followed by a line instead of the rest of start-up (which needs a display).
const char kFlagsStep[] = KEVRA_FLAGS_DRIVER;
// The refresh token is 16 characters long. The text is stored and read back as it stands, so tests
// can compare the entry byte for byte.
const char kRecord[] = R"({"v":1,"user_id":"user-1","refresh_token":"abcdefghijklmnop","updated_at":1})";
const char kSignedOut[] = "shared sign-in: signed out\n";
const char kSignedIn[] = "shared sign-in: signed in\n";

// One keyring serves the whole suite, while each test gets a vault directory of its own. Stamps
// and locks therefore cannot leak between tests, but the keyring entry can, so SetUp clears it.
class SigninFlags : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = KeyringSession::start();
    ASSERT_TRUE(started) << started.error();
    session_ = std::move(*started).release();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(session_, nullptr);
    // Only the path is chosen here; no directory is made, which lets a test check that a run never
    // created the vault. It must be set before secret_tool runs, because env() puts it into the
    // child's environment.
    vault_ =
        session_->root() / ("vault-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The exit code is ignored, so an already empty keyring does not fail the set-up.
    secret_tool({"clear", "service", "ir.kevra.desktop.signin", "user", "shared"});
  }
  void TearDown() override { fs::remove_all(vault_); }

  std::vector<std::string> env(std::vector<std::string> extra = {}) const {
    std::vector<std::string> overrides = session_->environment();
    // Bare names without "=value" mark variables the child must not inherit, so the developer's
    // own display or switch setting cannot decide a result.
    for (const char* removed : {"DISPLAY", "WAYLAND_DISPLAY", "WEBKIT_DISABLE_DMABUF_RENDERER",
                                "WEBKIT_DISABLE_COMPOSITING_MODE", "KEVRA_SHARED_SIGNIN"}) {
      overrides.emplace_back(removed);
    }
    overrides.push_back("KEVRA_SIGNIN_DIR=" + vault_.string());
    // A test's own entries go last: "KEVRA_SHARED_SIGNIN=0" then follows the bare name that takes
    // the inherited one out.
    overrides.insert(overrides.end(), extra.begin(), extra.end());
    return test::environment_with(overrides);
  }

  // For an ordinary user, run({"--kevra-signout"}) becomes "/usr/bin/unshare --net --map-root-user
  // -- <program> --kevra-signout". The mapping supplies the rights a network namespace needs,
  // which root already has, and "--" keeps the program's flags from being read as unshare's.
  ChildRun run(const std::vector<std::string>& args, std::vector<std::string> extra_env = {},
               const std::string& program = test::e2e::kProgram) const {
    std::vector<std::string> argv = {"/usr/bin/unshare", "--net"};
    if (geteuid() != 0) argv.push_back("--map-root-user");
    argv.push_back("--");
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    auto done = test::run_child(argv, env(std::move(extra_env)));
    EXPECT_TRUE(done) << done.error();
    // A child that could not be run has already failed the test through EXPECT_TRUE; the empty
    // ChildRun only lets the caller carry on, as ASSERT cannot be used in a function that returns
    // a value.
    return done ? *done : ChildRun{};
  }

  // The secret travels on standard input, where "store" reads it, and not among the arguments.
  ChildRun secret_tool(const std::vector<std::string>& args, const std::string& input = "") const {
    std::vector<std::string> argv = {"/usr/bin/secret-tool"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto done = test::run_child(argv, env(), input);
    EXPECT_TRUE(done) << done.error();
    return done ? *done : ChildRun{};
  }
  void store(const std::string& secret) const {
    ASSERT_EQ(
        secret_tool({"store", "--label=x", "service", "ir.kevra.desktop.signin", "user", "shared"}, secret).exit_code,
        0);
  }
  // A missing entry gives no output, so "" means that nothing is stored.
  std::string stored() const {
    return secret_tool({"lookup", "service", "ir.kevra.desktop.signin", "user", "shared"}).out;
  }
  std::int64_t stamp() const { return shared_signin::read_signed_out_at(vault_); }

  static KeyringSession* session_;
  fs::path vault_;
};
KeyringSession* SigninFlags::session_ = nullptr;

// Both streams are compared whole, so a stray warning on either one fails the test even when the
// answer itself is right.
void expect_answer(const ChildRun& run, const std::string& out, const std::string& err, int code) {
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(run.exit_code, code);
}

TEST_F(SigninFlags, StateTellsWhetherARecordIsStoredEvenWithSharedSigninOff) {
  expect_answer(run({"--kevra-signin-state"}), kSignedOut, "", 0);
  store(kRecord);
  expect_answer(run({"--kevra-signin-state"}), kSignedIn, "", 0);
  expect_answer(run({"--kevra-signin-state"}, {"KEVRA_SHARED_SIGNIN=0"}), kSignedIn, "", 0);
  EXPECT_FALSE(fs::exists(vault_)) << "the state answer takes no lock";
}

// These two bytes are not valid UTF-8. The state answer hides the failure behind exit code 0,
// whereas the sign-out flag reports the same entry as "no-vault" with exit code 2.
TEST_F(SigninFlags, AStoreFailureReadsAsSignedOut) {
  store("\xff\xfe");
  expect_answer(run({"--kevra-signin-state"}), kSignedOut, "", 0);
}

TEST_F(SigninFlags, TheStateFlagWinsInEitherOrder) {
  store(kRecord);
  for (const auto& args : {std::vector<std::string>{"--kevra-signout", "--kevra-signin-state"},
                           std::vector<std::string>{"--kevra-signin-state", "--kevra-signout"}}) {
    expect_answer(run(args), kSignedIn, "", 0);
  }
  // The record still stored and a stamp of 0 show that the sign-out did not run at all, neither
  // before nor after the answer.
  EXPECT_EQ(stored(), kRecord);
  EXPECT_EQ(stamp(), 0);
}

TEST_F(SigninFlags, SignOutRemovesTheRecordAndAdvancesTheStamp) {
  store(kRecord);
  expect_answer(run({"https://app.kevra.ir/app/other", "--kevra-signout"}),
                "shared sign-in: signed out (record removed)\n", "", 0);
  EXPECT_EQ(stored(), "");
  const auto first = stamp();
  EXPECT_GT(first, 0);

  expect_answer(run({"--kevra-signout"}), "shared sign-in: signed out (no record)\n", "", 0);
  // The stamp moves on even when there was no record to remove, so repeating the sign-out still
  // signals other shells.
  EXPECT_GT(stamp(), first);
}

TEST_F(SigninFlags, FailuresGoToStandardErrorWithExitCodeTwo) {
  store("\xff\xfe");
  expect_answer(run({"--kevra-signout"}), "", "shared sign-in: sign-out failed (no-vault)\n", 2);
  EXPECT_EQ(stored(), "\xff\xfe") << "an unreadable entry stays";

  // Without this the second run would meet the unreadable entry again and could not show the
  // lock's failure by itself.
  secret_tool({"clear", "service", "ir.kevra.desktop.signin", "user", "shared"});
  fs::create_directories(vault_);
  std::ofstream(vault_ / "device.lock") << "1";  // another shell holds the lock for the whole wait
  expect_answer(run({"--kevra-signout"}), "", "shared sign-in: sign-out failed (busy)\n", 2);
  EXPECT_TRUE(fs::exists(vault_ / "device.lock"));
  // Both failed runs used this vault, so 0 here covers the two of them.
  EXPECT_EQ(stamp(), 0);
}

TEST_F(SigninFlags, LookalikesAreNoFlags) {
  store(kRecord);
  for (const char* arg :
       {"--KEVRA-SIGNOUT", "--kevra-signout=1", "-kevra-signout", " --kevra-signout", "--kevra-signin-state "}) {
    SCOPED_TRACE(arg);
    // An argument that is not recognised lets start-up continue, which the full program could not
    // do without a display; the driver prints a line at that point instead.
    expect_answer(run({arg}, {}, kFlagsStep), "start-up goes on\n", "", 0);
  }
  EXPECT_EQ(stored(), kRecord);
}

}  // namespace
}  // namespace kevra::signin
