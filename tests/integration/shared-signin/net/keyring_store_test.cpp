// The credential store and the record store against a real Secret Service: gnome-keyring on a private
// session bus, started by the test. Calls that need a different session run in a probe process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "shared-signin/src/net/record_store.h"
#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/shared_sign_out.h"
#include "tests/support/keyring/keyring_session.h"
#include "tests/support/process/child_process.h"
#include "tests/support/tls_server/tls_server.h"

namespace kevra::shared_signin {
namespace {

namespace fs = std::filesystem;
using test::environment_with;
using test::KeyringSession;
using test::run_child;

const char kService[] = "ir.kevra.desktop.signin";
const char kProbe[] = KEVRA_BINARY_DIR "/tests/integration/shared-signin/net/credential_probe";

// One keyring for the tests that run in this process, exported before the first store call.
class KeyringEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto started = KeyringSession::start();
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
    session->export_to_this_process();
    unsetenv("DISPLAY");
  }
  void TearDown() override { session.reset(); }
  std::unique_ptr<KeyringSession> session;
};
auto* const keyring = static_cast<KeyringEnvironment*>(::testing::AddGlobalTestEnvironment(new KeyringEnvironment));

// secret-tool, another client of the same service, run in this process's (keyring) environment.
test::ChildRun secret_tool(const std::vector<std::string>& args, const std::string& input = "") {
  std::vector<std::string> argv = {"/usr/bin/secret-tool"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto run = run_child(argv, environment_with({}), input);
  EXPECT_TRUE(run) << run.error();
  return run ? *run : test::ChildRun{};
}

int items_of_entry() {
  const auto run = secret_tool({"search", "--all", "service", kService, "user", "shared"});
  int count = 0;
  for (std::size_t at = run.out.find("[/"); at != std::string::npos; at = run.out.find("[/", at + 1)) ++count;
  // secret-tool prints the item paths on standard error in some versions.
  for (std::size_t at = run.err.find("[/"); at != std::string::npos; at = run.err.find("[/", at + 1)) ++count;
  return count;
}

class KeyringStore : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = make_signin_vault(fs::temp_directory_path() / "kevra-keyring-vault");
    ASSERT_TRUE(delete_record(vault_));
  }
  void TearDown() override {
    EXPECT_TRUE(delete_record(vault_));
    fs::remove_all(vault_.dir);
  }
  SigninVault vault_;
};

TEST_F(KeyringStore, StoresLoadsReplacesAndDeletesTheOneEntry) {
  auto none = load_record(vault_);
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(none->has_value());

  const SharedRecord first{1, "user-1", "first-refresh-token", 11};
  ASSERT_TRUE(store_record(vault_, shared_record_to_json(first)));
  auto loaded = load_record(vault_);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->value_or(SharedRecord{}), first);

  const SharedRecord second{1, "user-2", "second-refresh-token", 22};
  ASSERT_TRUE(store_record(vault_, shared_record_to_json(second)));
  loaded = load_record(vault_);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->value_or(SharedRecord{}), second);

  // Another program finds the same entry by the fixed names alone, and there is one of it.
  EXPECT_EQ(secret_tool({"lookup", "service", kService, "user", "shared"}).out, shared_record_to_json(second));
  EXPECT_EQ(items_of_entry(), 1);

  ASSERT_TRUE(delete_record(vault_));
  loaded = load_record(vault_);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded->has_value());
  EXPECT_TRUE(delete_record(vault_)) << "deleting a missing entry succeeds";
  EXPECT_EQ(items_of_entry(), 0);
}

TEST_F(KeyringStore, AWriteCollapsesEntriesOtherProgramsLeftIntoOne) {
  for (const char* tag : {"1", "2"}) {
    ASSERT_EQ(secret_tool({"store", "--label=x", "service", kService, "user", "shared", "tag", tag}, "old").exit_code,
              0);
  }
  ASSERT_EQ(items_of_entry(), 2);
  const SharedRecord record{1, "user-1", "refresh-token-xyz", 5};
  ASSERT_TRUE(store_record(vault_, shared_record_to_json(record)));
  EXPECT_EQ(items_of_entry(), 1);
  auto loaded = load_record(vault_);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->value_or(SharedRecord{}), record);
}

TEST_F(KeyringStore, ASecretThatIsNoRecordStaysUntilASignOutDeletesIt) {
  ASSERT_EQ(secret_tool({"store", "--label=x", "service", kService, "user", "shared"}, "not a record").exit_code, 0);
  auto loaded = load_record(vault_);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded->has_value());
  EXPECT_EQ(secret_tool({"lookup", "service", kService, "user", "shared"}).out, "not a record");

  auto signed_out = shared_sign_out(vault_);
  ASSERT_TRUE(signed_out);
  EXPECT_FALSE(*signed_out);
  EXPECT_EQ(items_of_entry(), 0);
}

TEST_F(KeyringStore, ASecretThatIsNotTextIsAFailureAndSurvivesTheSignOut) {
  ASSERT_EQ(secret_tool({"store", "--label=x", "service", kService, "user", "shared"}, "\xff\xfe\x00").exit_code, 0);
  auto loaded = load_record(vault_);
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(loaded.error().empty());

  auto signed_out = shared_sign_out(vault_);
  ASSERT_FALSE(signed_out);
  EXPECT_EQ(signed_out.error(), SigninError::no_vault());
  EXPECT_EQ(items_of_entry(), 1);
}

TEST_F(KeyringStore, SignOutSendsTheLogoutForAStoredRecordOnlyAndIgnoresItsAnswer) {
  auto server = test::TlsServer::start({test::TlsRoute::reply("/api/auth/logout", 403, "refused")});
  ASSERT_TRUE(server) << server.error();
  vault_.client = signin_http_client(SigninClientTestOptions{(*server)->ca_file(), (*server)->connect_to()});

  ASSERT_TRUE(store_record(vault_, shared_record_to_json(SharedRecord{1, "user-1", "the-refresh-token", 1})));
  auto removed = shared_sign_out(vault_);
  ASSERT_TRUE(removed) << removed.error().word();
  EXPECT_TRUE(*removed) << "a refused logout does not matter";
  auto requests = (*server)->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/auth/logout");
  EXPECT_EQ(requests[0].body, R"({"everywhere":true,"refreshToken":"the-refresh-token"})");

  ASSERT_TRUE(store_record(vault_, R"({"v":2,"user_id":"user-1","refresh_token":"the-refresh-token"})"));
  removed = shared_sign_out(vault_);
  ASSERT_TRUE(removed);
  EXPECT_FALSE(*removed);
  removed = shared_sign_out(vault_);
  ASSERT_TRUE(removed);
  EXPECT_FALSE(*removed);
  EXPECT_EQ((*server)->requests().size(), 1u) << "no logout without a valid record";
  EXPECT_EQ(items_of_entry(), 0);
}

// One call of the probe: "none", "value:...", "ok" or "error:...".
std::string probe(const std::vector<std::string>& env, const std::vector<std::string>& call, int wait_ms = 2000) {
  std::vector<std::string> argv = {kProbe, std::to_string(wait_ms)};
  argv.insert(argv.end(), call.begin(), call.end());
  auto run = run_child(argv, environment_with(env));
  EXPECT_TRUE(run) << run.error();
  EXPECT_EQ(run ? run->exit_code : -1, 0) << (run ? run->err : "");
  return run ? run->out : "";
}

bool is_error(const std::string& answer) { return answer.rfind("error:", 0) == 0 && answer.size() > 7; }

TEST(SecretServiceFailures, ALockedCollectionIsAnError) {
  auto session = KeyringSession::start();
  ASSERT_TRUE(session) << session.error();
  const auto env = (*session)->environment();
  ASSERT_EQ(probe(env, {"set", "secret"}), "ok\n");
  ASSERT_EQ(probe(env, {"get"}), "value:secret\n");
  ASSERT_TRUE((*session)->lock_default_collection());
  for (const auto& call : {std::vector<std::string>{"get"}, {"set", "other"}, {"remove"}}) {
    EXPECT_TRUE(is_error(probe(env, call))) << call[0];
  }
}

TEST(SecretServiceFailures, AnAbsentServiceIsAnError) {
  auto bus_only = KeyringSession::start_bus_only();
  ASSERT_TRUE(bus_only) << bus_only.error();
  const std::vector<std::string> no_bus = {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kevra-bus", "DISPLAY"};
  for (const auto& env : {(*bus_only)->environment(), no_bus}) {
    SCOPED_TRACE(env.front());
    for (const auto& call : {std::vector<std::string>{"get"}, {"set", "x"}, {"remove"}}) {
      EXPECT_TRUE(is_error(probe(env, call))) << call[0];
    }
  }
}

TEST(SecretServiceFailures, AServiceThatNeverAnswersIsAnErrorAfterTheWait) {
  // A bus socket that takes connections into its backlog and never says a word.
  const fs::path socket_path = fs::temp_directory_path() / ("kevra-silent-bus-" + std::to_string(getpid()));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 16), 0);
  const std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket_path.string(), "DISPLAY"};
  const std::string answer = probe(env, {"get"}, 300);
  EXPECT_TRUE(is_error(answer)) << answer;
  EXPECT_NE(answer.find("did not answer"), std::string::npos) << answer;
  close(listener);
  fs::remove(socket_path);
}

}  // namespace
}  // namespace kevra::shared_signin
