// The blocking bodies of mint, share and forget: a real keyring on a private bus, a real HTTPS server
// on loopback reached at the service's own address, the real device lock in a vault of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "shared-signin/src/net/record_store.h"
#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/signout_stamp.h"
#include "src/signin/signin_blocking.h"
#include "tests/support/keyring/keyring_session.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"
#include "tests/support/tls_server/tls_server.h"

namespace kevra::signin {
namespace {

namespace fs = std::filesystem;
using shared_signin::SharedRecord;
using shared_signin::SigninVault;
using test::TlsReply;
using test::TlsRoute;

// Checks what each blocking sign-in body answers, logs and leaves behind. The keyring session
// starts once, before the first test, and is shared by all of them; the fixture then gives each
// test its own vault folder, a client bound to the local server and an empty record. A test
// scripts the server's routes, may store an earlier record or plant a lock file, and calls a body,
// mostly through run(), which gathers word, value and log. It then compares the record, the
// requests the server saw and the lock file.
class KeyringEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto started = test::KeyringSession::start();
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
    session->export_to_this_process();
  }
  void TearDown() override { session.reset(); }
  std::unique_ptr<test::KeyringSession> session;
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const keyring = ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

const char kTicketPath[] = "/api/sso/ticket";
const char kSessionPath[] = "/api/sso/client-session";
const char kTicket[] = "ticket-0123456789abcdef";
// Its numbers are tiny, so a record stamped with a real clock time has a later updated_at. Tests
// also use it to see that a failure left the old record alone.
const SharedRecord kEarlier{1, "earlier-user", "earlier-refresh-token", 7};

// The values are pasted in without JSON escaping, so they must not contain quotes or backslashes.
std::string session_body(const std::string& user_id, const std::string& refresh_token) {
  return R"({"user":{"id":")" + user_id + R"("},"token":"session-access","refreshToken":")" + refresh_token + R"("})";
}
const std::string kGoodSession = session_body("user-1", "fresh-refresh-token-0123");

// A route with a single reply also answers repeated requests: the test with two mints gets the
// same ticket and session replies twice.
TlsRoute ticket_route(TlsReply reply) { return {"POST", kTicketPath, {std::move(reply)}}; }
TlsRoute session_route(TlsReply reply) { return {"POST", kSessionPath, {std::move(reply)}}; }
// Delays are in seconds. delay_head holds back the whole reply, while delay_body sends the status
// first and holds back only the body.
TlsReply answer(int status, std::string body = {}, double delay_head = 0, double delay_body = 0) {
  TlsReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.delay_head = delay_head;
  reply.delay_body = delay_body;
  return reply;
}
TlsReply ok(std::string body) { return answer(200, std::move(body)); }
const TlsRoute kGoodTicket = ticket_route(ok(std::string(R"({"ticket":")") + kTicket + R"("})"));

// The lock and the stamp are files in the vault folder, which is new for each test. The record is
// deleted explicitly before and after, so that no test depends on what another one stored.
class BlockingBodies : public test::TlsServerTest {
 protected:
  void SetUp() override {
    // The base class comes first, because the client below needs the running server's CA file and
    // address.
    TlsServerTest::SetUp();
    vault_ = shared_signin::make_signin_vault(dir_.path() / "vault");
    vault_.client = shared_signin::signin_http_client({server().ca_file(), server().connect_to()});
    ASSERT_TRUE(shared_signin::delete_record(vault_));
  }
  void TearDown() override { EXPECT_TRUE(shared_signin::delete_record(vault_)); }

  // A failed ASSERT in a helper returns from the helper only; the test records the failure but
  // goes on. The same holds for store().
  void serve(const std::vector<TlsRoute>& routes) { ASSERT_TRUE(server().set_routes(routes)); }
  // Both a failed load and a missing record give nullopt, but a failed load also fails the test.
  // Comparing with nullopt therefore cannot hide a keyring error.
  std::optional<SharedRecord> stored() {
    auto loaded = shared_signin::load_record(vault_);
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? *loaded : std::nullopt;
  }
  void store(const SharedRecord& record) {
    ASSERT_TRUE(shared_signin::store_record(vault_, shared_signin::shared_record_to_json(record)));
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& r : server().requests()) out.push_back(r.path);
    return out;
  }
  fs::path lock_file() const { return vault_.dir / "device.lock"; }
  // Another holder's fresh lock file.
  void hold_lock() {
    // The vault folder may not exist yet, and without it the stream below would fail to open and
    // plant no lock, with no error shown.
    fs::create_directories(vault_.dir);
    std::ofstream(lock_file()) << "1";
  }

  test::ScopedTempDir dir_{"kevra-signin-commands"};
  SigninVault vault_;
};

// What one body answered and logged.
struct BodyRun {
  // On failure this is the error's word, and value stays false.
  std::string word;  // "" for success
  bool value = false;
  std::string log;
};

// GoogleTest allows one stderr capture at a time, for the whole process, so bodies go through here
// one after another. The test with two concurrent mints calls mint_blocking directly for that
// reason.
BodyRun run(const std::function<SigninOutcome()>& body) {
  ::testing::internal::CaptureStderr();
  const SigninOutcome outcome = body();
  BodyRun out;
  // The capture is ended before the outcome is looked at, so it ends for success and failure
  // alike.
  out.log = ::testing::internal::GetCapturedStderr();
  if (outcome)
    out.value = *outcome;
  else
    out.word = outcome.error().word();
  return out;
}

TEST_F(BlockingBodies, MintBuysATicketThenASessionAndStoresItsIds) {
  serve({kGoodTicket, session_route(ok(kGoodSession))});
  // With an earlier record in place, success has to replace it and not merely create one.
  store(kEarlier);
  const BodyRun mint = run([&] { return mint_blocking(vault_, "  page-access\t"); });
  EXPECT_EQ(mint.word, "");
  EXPECT_TRUE(mint.value);
  EXPECT_EQ(mint.log, "[kevra-signin] mint: shared record written\n");

  const auto record = stored();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "user-1");
  EXPECT_EQ(record->refresh_token, "fresh-refresh-token-0123");
  EXPECT_GT(record->updated_at, kEarlier.updated_at);

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, kTicketPath);
  // "Bearer " followed by the token's own two blanks makes three blanks in a row. The blank check
  // may look at a trimmed token, but the original is what is sent.
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer   page-access\t") << "sent untrimmed";
  EXPECT_EQ(requests[0].body, R"({"panel":"velk-desktop"})");
  EXPECT_EQ(requests[1].path, kSessionPath);
  // The second request is authorised by the ticket in its body alone; the page's access token must
  // not travel with it.
  EXPECT_EQ(requests[1].header("Authorization"), std::nullopt);
  EXPECT_EQ(requests[1].body, std::string(R"({"ticket":")") + kTicket + R"("})");
  EXPECT_FALSE(fs::exists(lock_file()));
}

TEST_F(BlockingBodies, AdoptTradesThePagesTicketWithoutMinting) {
  // The ticket route is served although adopt should not use it. A stray ticket request would then
  // succeed and show up in the request count below.
  serve({kGoodTicket, session_route(ok(kGoodSession))});
  const BodyRun adopt = run([&] { return adopt_blocking(vault_, " page-ticket-0123456789 "); });
  EXPECT_TRUE(adopt.value) << adopt.word;
  EXPECT_EQ(adopt.log, "[kevra-signin] adopt: shared record written\n");
  const auto record = stored();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "user-1");
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kSessionPath);
  EXPECT_EQ(requests[0].body, R"({"ticket":" page-ticket-0123456789 "})");
  EXPECT_FALSE(fs::exists(lock_file()));
}

struct WordCase {
  const char* name;
  bool mint;  // else adopt
  std::vector<TlsRoute> routes;
  const char* word;
};

// The cases differ only in the server's replies and in which body runs; the checks after each are
// the same.
TEST_F(BlockingBodies, EveryFailureAnswersItsWordLogsItAndLeavesTheRecord) {
  const std::string id65(65, 'u');
  // The word follows from where the exchange stops. 401 and 403 give refused, and other error
  // statuses give unavailable, including the 404 for a path with no route. A 200 whose body cannot
  // be used gives bad-reply. A readable session whose id or token is unfit to store gives
  // no-vault, so a missing refreshToken is bad-reply while an empty one is no-vault.
  // "ticket-01234567" has 15 bytes, 7 for "ticket-" and 8 digits.
  const std::vector<WordCase> cases = {
      {"ticket 401", true, {ticket_route(answer(401, R"({"ticket":"ticket-0123456789abcdef"})"))}, "refused"},
      {"ticket 403", true, {ticket_route(answer(403))}, "refused"},
      {"ticket 500", true, {ticket_route(answer(500))}, "unavailable"},
      {"ticket 404", true, {}, "unavailable"},
      {"ticket not JSON", true, {ticket_route(ok("<html>"))}, "bad-reply"},
      {"ticket of 15 bytes", true, {ticket_route(ok(R"({"ticket":"ticket-01234567"})"))}, "bad-reply"},
      {"ticket a number", true, {ticket_route(ok(R"({"ticket":12345678901234567890})"))}, "bad-reply"},
      {"session 401", true, {kGoodTicket, session_route(answer(401))}, "refused"},
      {"session 403", true, {kGoodTicket, session_route(answer(403))}, "refused"},
      {"session 503", true, {kGoodTicket, session_route(answer(503))}, "unavailable"},
      {"session not JSON", true, {kGoodTicket, session_route(ok("{\"user\":"))}, "bad-reply"},
      {"session without refreshToken",
       true,
       {kGoodTicket, session_route(ok(R"({"user":{"id":"user-1"},"token":"t"})"))},
       "bad-reply"},
      {"user id of 65",
       true,
       {kGoodTicket, session_route(ok(session_body(id65, "fresh-refresh-token-0123")))},
       "no-vault"},
      {"user id with a dot",
       true,
       {kGoodTicket, session_route(ok(session_body("user.1", "fresh-refresh-token-0123")))},
       "no-vault"},
      {"refresh token of 15",
       true,
       {kGoodTicket, session_route(ok(session_body("user-1", "refresh-token-1")))},
       "no-vault"},
      {"refresh token with a space",
       true,
       {kGoodTicket, session_route(ok(session_body("user-1", "fresh refresh token 0123")))},
       "no-vault"},
      {"adopt 403", false, {session_route(answer(403))}, "refused"},
      {"adopt 500", false, {session_route(answer(500))}, "unavailable"},
      {"adopt not JSON", false, {session_route(ok("not json"))}, "bad-reply"},
      {"adopt empty refresh token", false, {session_route(ok(session_body("user-1", "")))}, "no-vault"},
  };
  // Stored once for all cases, so the record has to survive every failure in turn and not just
  // one.
  store(kEarlier);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.routes);
    const BodyRun r =
        run([&] { return c.mint ? mint_blocking(vault_, "page-access") : adopt_blocking(vault_, kTicket); });
    EXPECT_EQ(r.word, c.word);
    // The whole log is compared, for example "[kevra-signin] mint: refused" and a line end.
    // Nothing from a reply or a token may appear in it; the first case puts a ticket into its 401
    // body to test this.
    EXPECT_EQ(r.log, std::string("[kevra-signin] ") + (c.mint ? "mint: " : "adopt: ") + c.word + "\n");
    EXPECT_EQ(stored(), kEarlier);
    EXPECT_FALSE(fs::exists(lock_file())) << "the lock is released on every path";
  }
}

TEST_F(BlockingBodies, ALateBodyIsABadReply) {
  // The 200 arrives at once and the body 9 s later, which is longer than the client waits. Since
  // the status was already good, the answer is bad-reply and not unavailable.
  serve({ticket_route(answer(200, R"({"ticket":"ticket-0123456789abcdef"})", 0, 9))});
  const BodyRun mint = run([&] { return mint_blocking(vault_, "page-access"); });
  EXPECT_EQ(mint.word, "bad-reply");
  EXPECT_EQ(mint.log, "[kevra-signin] mint: bad-reply\n");
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(BlockingBodies, ABlankTokenOrTicketFailsBeforeTheLockAndTheNetwork) {
  serve({kGoodTicket, session_route(ok(kGoodSession))});
  hold_lock();  // a lock that would make the body wait 3 s if it were taken
  const auto start = std::chrono::steady_clock::now();
  // U+3000 is the ideographic space, so blank means Unicode white space here and not just ASCII.
  const BodyRun mint = run([&] { return mint_blocking(vault_, " \t \u3000"); });
  const BodyRun empty = run([&] { return mint_blocking(vault_, ""); });
  const BodyRun adopt = run([&] { return adopt_blocking(vault_, "\n "); });
  // One second covers all three calls together, while a single wait for the planted lock would
  // take about three.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(mint.word, "bad-token");
  EXPECT_EQ(mint.log, "[kevra-signin] mint: bad-token\n");
  EXPECT_EQ(empty.word, "bad-token");
  EXPECT_EQ(adopt.word, "bad-ticket");
  EXPECT_EQ(adopt.log, "[kevra-signin] adopt: bad-ticket\n");
  EXPECT_TRUE(paths().empty());
  EXPECT_TRUE(fs::exists(lock_file())) << "the other holder's lock is not touched";
}

TEST_F(BlockingBodies, ALockHeldPastTheWaitAnswersBusyWithoutARequest) {
  serve({kGoodTicket, session_route(ok(kGoodSession))});
  hold_lock();
  const auto start = std::chrono::steady_clock::now();
  const BodyRun mint = run([&] { return mint_blocking(vault_, "page-access"); });
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(mint.word, "busy");
  EXPECT_EQ(mint.log, "[kevra-signin] mint: busy\n");
  // The lock wait is 3 s. The lower bound leaves 100 ms for timer slack and the upper one leaves
  // room for a slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(2900));
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  // No request at all shows that the lock is taken before the ticket is asked for, so a busy
  // device spends no ticket.
  EXPECT_TRUE(paths().empty());
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(BlockingBodies, TheLockIsHeldAcrossBothRequestsAndTwoMintsTakeTurns) {
  // Each session reply takes 1 s; a second mint started meanwhile waits for the first to finish.
  serve({kGoodTicket, session_route(answer(200, kGoodSession, 1.0))});
  // launch::async forces a thread of its own; a deferred call would not start until get() and the
  // two mints would never overlap.
  auto first = std::async(std::launch::async, [&] { return mint_blocking(vault_, "first-access"); });
  // Half a second in, the first mint should be inside the 1 s session delay. The second then waits
  // roughly another half second for the lock, well within the 3 s limit.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(fs::exists(lock_file())) << "held while the exchange runs";
  auto second = std::async(std::launch::async, [&] { return mint_blocking(vault_, "second-access"); });
  const SigninOutcome a = first.get();
  const SigninOutcome b = second.get();
  EXPECT_TRUE(a && *a);
  EXPECT_TRUE(b && *b);
  // The second mint's ticket request came only after the first mint's session request.
  EXPECT_EQ(paths(), (std::vector<std::string>{kTicketPath, kSessionPath, kTicketPath, kSessionPath}));
  EXPECT_FALSE(fs::exists(lock_file()));
}

TEST_F(BlockingBodies, ForgetSignsOutRemovesTheRecordAndMovesTheStamp) {
  serve({TlsRoute::reply("/api/auth/logout", 204)});
  store(kEarlier);
  const BodyRun removed = run([&] { return forget_blocking(vault_); });
  EXPECT_EQ(removed.word, "");
  EXPECT_TRUE(removed.value);
  EXPECT_EQ(removed.log, "[kevra-signin] forget: record removed\n");
  EXPECT_EQ(stored(), std::nullopt);
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/auth/logout");
  // The logout carries the stored refresh token, so the record has to be read before it is
  // removed.
  EXPECT_EQ(requests[0].body, R"({"everywhere":true,"refreshToken":"earlier-refresh-token"})");
  const auto first_stamp = shared_signin::read_signed_out_at(vault_.dir);
  EXPECT_GT(first_stamp, 0);

  const BodyRun none = run([&] { return forget_blocking(vault_); });
  EXPECT_EQ(none.word, "");
  // False means that there was nothing to remove, which is still a success: the word stays empty.
  EXPECT_FALSE(none.value);
  EXPECT_EQ(none.log, "[kevra-signin] forget: no record\n");
  // The comparison is strict, so two sign-outs in quick succession must still give different
  // stamps.
  EXPECT_GT(shared_signin::read_signed_out_at(vault_.dir), first_stamp) << "a sign-out without a record moves it too";
  EXPECT_EQ(server().requests().size(), 1u) << "no logout without a record";
}

TEST_F(BlockingBodies, ForgetWhileTheLockIsHeldAnswersBusy) {
  store(kEarlier);
  hold_lock();
  const BodyRun busy = run([&] { return forget_blocking(vault_); });
  EXPECT_EQ(busy.word, "busy");
  EXPECT_EQ(busy.log, "[kevra-signin] forget: busy\n");
  EXPECT_EQ(stored(), kEarlier);
  // 0 is what a vault without a stamp reads as. A forget that never got the lock must not announce
  // a sign-out, so both stamp and record stay as they were.
  EXPECT_EQ(shared_signin::read_signed_out_at(vault_.dir), 0);
}

}  // namespace
}  // namespace kevra::signin
