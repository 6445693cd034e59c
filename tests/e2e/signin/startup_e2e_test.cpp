// The shared session at start-up, in the real program: a real keyring, a vault of the test's own and
// the fake service's sign-in endpoints; what the log says, what the keyring holds afterwards, what the
// service was asked and where the main window went.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/signin/signin_e2e_fixture.h"

namespace kevra::test::e2e {
namespace {

namespace fs = std::filesystem;

// The tiny "updated_at" tells this record from a rewritten one, whose time must not lie before the
// start of the run.
const char kRecord[] = R"({"v":1,"user_id":"user-1","refresh_token":"refresh-token-0001","updated_at":1})";
const char kOldRefresh[] = "refresh-token-0001";
const char kFreshAccess[] = "access-token-fresh";
const char kRotated[] = "refresh-token-rotated-0002";
// Holds "+" and "/" on purpose: they have to arrive as "%2B" and "%2F", since a bare "+" in a
// query can be read as a space.
const char kTicket[] = "ticket+/0123456789abcdef";
const char kTicketEscaped[] = "ticket%2B%2F0123456789abcdef";
const char kNext[] = "%2Fapp%2Fquorvellin%3Fstandalone%3D1%26sv%3D1.0.0.13";

// Both arguments are raw JSON, so the caller brings the quotes. That lets a case send a wrong
// type: "5" gives {"token":5,...}.
Json refreshed(const std::string& token_json, const std::string& refresh_json) {
  return route("POST", "/api/auth/refresh", 200,
               R"({"token":)" + token_json + R"(,"refreshToken":)" + refresh_json + "}");
}
Json refresh_ok() { return refreshed(std::string("\"") + kFreshAccess + "\"", std::string("\"") + kRotated + "\""); }
Json ticket_ok() { return route("POST", "/api/sso/ticket", 200, std::string(R"({"ticket":")") + kTicket + "\"}"); }

enum class EntryAfter { Absent, Unchanged, Rotated };

// The cases fill this by position, so a field added in the middle shifts every value after it. The
// two switches at the end may be left out.
struct StartCase {
  std::string name;
  std::optional<std::string> entry;  // stored before start
  Json routes;                       // the sign-in endpoints' answers
  std::string log;                   // the one start-up line after the prefix
  EntryAfter after;
  std::size_t refreshes;  // requests to /api/auth/refresh
  std::size_t tickets;    // requests to /api/sso/ticket
  bool switch_off = false;
  bool lock_held = false;
};

// The entry goes only when the service refuses it with 401 or 403; a 5xx answer, a malformed one
// or a held lock leaves a record for a later start. Ticket503 ends in "offline" with a rotated
// entry, because the new token is stored before the ticket is asked for. In
// RotatedTokenOf15Characters the new token is turned down, so the old record stays and no ticket
// is requested. A record of version two counts as none, yet is not removed.
std::vector<StartCase> start_cases() {
  const std::string own = "start: own sign-in (";
  return {
      {"SwitchOff", kRecord, Json::array({refresh_ok(), ticket_ok()}), "start: off", EntryAfter::Unchanged, 0, 0, true},
      {"NoEntry", std::nullopt, Json::array({refresh_ok(), ticket_ok()}), own + "no-record)", EntryAfter::Absent, 0, 0},
      {"VersionTwo", R"({"v":2,"user_id":"user-1","refresh_token":"refresh-token-0001","updated_at":1})",
       Json::array({refresh_ok(), ticket_ok()}), own + "no-record)", EntryAfter::Unchanged, 0, 0},
      {"Refresh401", kRecord, Json::array({route("POST", "/api/auth/refresh", 401, "{}"), ticket_ok()}),
       own + "refused)", EntryAfter::Absent, 1, 0},
      {"Refresh500", kRecord, Json::array({route("POST", "/api/auth/refresh", 500, "{}"), ticket_ok()}),
       own + "offline)", EntryAfter::Unchanged, 1, 0},
      {"NoRefreshToken", kRecord,
       Json::array({route("POST", "/api/auth/refresh", 200, R"({"token":"access-token-fresh"})"), ticket_ok()}),
       own + "offline)", EntryAfter::Unchanged, 1, 0},
      {"TokenANumber", kRecord, Json::array({refreshed("5", std::string("\"") + kRotated + "\""), ticket_ok()}),
       own + "offline)", EntryAfter::Unchanged, 1, 0},
      {"Ticket503", kRecord, Json::array({refresh_ok(), route("POST", "/api/sso/ticket", 503, "{}")}), own + "offline)",
       EntryAfter::Rotated, 1, 1},
      {"Ticket403", kRecord, Json::array({refresh_ok(), route("POST", "/api/sso/ticket", 403, "{}")}), own + "refused)",
       EntryAfter::Absent, 1, 1},
      {"RotatedTokenOf15Characters", kRecord,
       Json::array({refreshed(std::string("\"") + kFreshAccess + "\"", "\"refresh-token-1\""), ticket_ok()}),
       own + "no-vault)", EntryAfter::Unchanged, 1, 0},
      {"LockHeldThroughTheWait", kRecord, Json::array({refresh_ok(), ticket_ok()}), own + "busy)",
       EntryAfter::Unchanged, 0, 0, false, true},
  };
}

// GoogleTest finds this through the type's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class SigninStartup : public SigninE2e, public ::testing::WithParamInterface<StartCase> {};

// The stored record after a rotation: the same user, the rotated token, stamped during this run.
void expect_rotated(const std::optional<std::string>& entry, std::int64_t started_at) {
  ASSERT_TRUE(entry);
  // With exceptions off, broken JSON gives a discarded value that is no object, so the next check
  // fails and prints the text.
  const Json record = Json::parse(*entry, nullptr, false);
  ASSERT_TRUE(record.is_object()) << *entry;
  // The time is taken from the record itself and put back into the expected text. Key order,
  // spacing and the absence of further fields are thus pinned exactly, while the time stays free
  // for the check below.
  EXPECT_EQ(*entry, R"({"v":1,"user_id":"user-1","refresh_token":")" + std::string(kRotated) + R"(","updated_at":)" +
                        std::to_string(record.value("updated_at", 0LL)) + "}");
  EXPECT_GE(record.value("updated_at", 0LL), started_at);
}

void expect_refresh_request(const Request& request) {
  EXPECT_EQ(request.body, std::string(R"({"refreshToken":")") + kOldRefresh + "\"}");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  // The refresh token goes in the body alone; a bearer header belongs to the ticket request that
  // follows.
  EXPECT_FALSE(request.header("Authorization"));
}

TEST_P(SigninStartup, LogsItsOutcomeAndLeavesTheEntryAsItShould) {
  const StartCase& c = GetParam();
  const fs::path vault = world_->new_vault("start-" + c.name);
  if (c.entry) {
    ASSERT_TRUE(world_->put_entry(*c.entry));
  }
  // The lock file is in place before the program starts and is never removed, so start-up waits in
  // vain and gives up with "busy".
  if (c.lock_held) {
    fs::create_directories(vault);
    std::ofstream(vault / "device.lock") << "another shell";
  }
  auto service = start_service(panel_routes(c.routes));
  ASSERT_TRUE(service);
  // Taken before the program starts, so a record written during the run cannot carry an earlier
  // time.
  const std::int64_t started_at = unix_millis_now();
  auto shell = start_shell(
      vault, {}, c.switch_off ? std::vector<std::string>{"KEVRA_SHARED_SIGNIN=0"} : std::vector<std::string>{});
  ASSERT_TRUE(shell);

  // The window always opens, here at the plain start address.
  const std::string start = kStart;
  // This is the only wait. The log, the requests and the entry are read once afterwards, which
  // relies on start-up having finished with them before the first page loads.
  ASSERT_TRUE(wait_until(60, [&] { return !page_loads_at(*service, start).empty(); })) << shell->stderr_text();
  EXPECT_EQ(signin_log(*shell), std::vector<std::string>{c.log}) << shell->stderr_text();
  EXPECT_TRUE(service->requests_to("GET", "/api/sso/session").empty());
  EXPECT_EQ(page_loads_at(*service, start)[0]["panel_url"], start);
  EXPECT_EQ(page_loads_at(*service, start)[0]["history"], 1) << "nothing is loaded before the first page";

  const auto refreshes = service->requests_to("POST", "/api/auth/refresh");
  // Must be fatal: a wrong count ends the test here, before the first request is looked at.
  ASSERT_EQ(refreshes.size(), c.refreshes);
  if (!refreshes.empty()) {
    expect_refresh_request(refreshes[0]);
  }
  const auto tickets = service->requests_to("POST", "/api/sso/ticket");
  ASSERT_EQ(tickets.size(), c.tickets);
  if (!tickets.empty()) {
    // The bearer is the access token from the refresh answer, which shows that the two requests
    // are chained.
    EXPECT_EQ(tickets[0].header("Authorization"), std::string("Bearer ") + kFreshAccess);
  }

  const auto entry = world_->entry();
  switch (c.after) {
    case EntryAfter::Absent: EXPECT_EQ(entry, std::nullopt); break;
    // Compared with the very text stored before the start, so even a rewrite with the same meaning
    // fails.
    case EntryAfter::Unchanged: EXPECT_EQ(entry, c.entry); break;
    case EntryAfter::Rotated: expect_rotated(entry, started_at); break;
  }
  if (c.switch_off) {
    EXPECT_FALSE(fs::exists(vault)) << "no vault, no stamp, no lock with the switch off";
  }
  if (c.lock_held) {
    EXPECT_TRUE(fs::exists(vault / "device.lock")) << "another's lock is not ours to remove";
  }
  // A run that never created its vault has no lock to look for, and the two excluded cases are
  // checked above.
  if (!c.lock_held && !c.switch_off && fs::exists(vault)) {
    EXPECT_FALSE(fs::exists(vault / "device.lock")) << "the lock is released on every path";
  }
  EXPECT_FALSE(fs::exists(vault / "signed-out-at")) << "start-up never writes the stamp";
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores, and it must be unique. It also names the vault.
INSTANTIATE_TEST_SUITE_P(Cases, SigninStartup, ::testing::ValuesIn(start_cases()),
                         [](const auto& test_case) { return test_case.param.name; });

// The one path on which the shared session succeeds: refresh, store the rotated token, fetch a
// ticket, then open the window on the session page with that ticket.
TEST_F(SigninE2e, AStoredRecordRotatesAndTheMainWindowOpensTheHandOff) {
  const fs::path vault = world_->new_vault("start-hand-off");
  ASSERT_TRUE(world_->put_entry(kRecord));
  auto service = start_service(panel_routes(Json::array({refresh_ok(), ticket_ok()})));
  ASSERT_TRUE(service);
  const std::int64_t started_at = unix_millis_now();
  auto shell = start_shell(vault);
  ASSERT_TRUE(shell);

  // The service's session page sends the window on to the panel.
  const std::string start = kStart;
  ASSERT_TRUE(wait_until(60, [&] { return !page_loads_at(*service, start).empty(); })) << shell->stderr_text();
  EXPECT_EQ(signin_log(*shell), std::vector<std::string>{"start: shared session → ticket hand-off"});

  const auto sessions = service->requests_to("GET", "/api/sso/session");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].path, std::string("/api/sso/session?ticket=") + kTicketEscaped + "&next=" + kNext);
  const auto all = service->requests();
  // Guards the three indexed reads below. More requests may follow, such as the panel page and its
  // report, so the count is a lower bound.
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0].path, "/api/auth/refresh");
  expect_refresh_request(all[0]);
  EXPECT_EQ(all[1].path, "/api/sso/ticket");
  EXPECT_EQ(all[1].header("Authorization"), std::string("Bearer ") + kFreshAccess);
  EXPECT_EQ(all[2].path, sessions[0].path) << "the main window's first request is the hand-off";

  const Json load = page_loads_at(*service, start)[0];
  EXPECT_EQ(load["panel_url"], start) << "the page globals carry the plain start address";
  // The page reads its cookies before setting "kv_seen", so on a first load only the redirect's
  // cookie shows.
  EXPECT_EQ(load["cookie"], "kv_session=1");
  EXPECT_EQ(load["history"], 1) << "the hand-off's redirect leaves one entry, nothing before it";
  expect_rotated(world_->entry(), started_at);
  EXPECT_FALSE(fs::exists(vault / "device.lock"));
}

// The sign-in client verifies against the system bundle parsed at start: a service whose certificate
// no system CA signed gets no request, and the record stays for a later start.
TEST_F(SigninE2e, AServiceCertificateOutsideTheSystemBundleGetsNoRequest) {
  const fs::path vault = world_->new_vault("start-untrusted");
  ASSERT_TRUE(world_->put_entry(kRecord));
  // Same answers as in the successful hand-off; only the certificate differs, so the outcome can
  // be put down to it.
  auto service = start_service(panel_routes(Json::array({refresh_ok(), ticket_ok()})), pki().value()->untrusted);
  ASSERT_TRUE(service);
  auto shell = start_shell(vault);
  ASSERT_TRUE(shell);

  // Waits for the log line and not for a page load, since nothing here depends on the window
  // showing a page from such a service.
  ASSERT_TRUE(wait_until(60, [&] { return !signin_log(*shell).empty(); })) << shell->stderr_text();
  EXPECT_EQ(signin_log(*shell), std::vector<std::string>{"start: own sign-in (offline)"});
  // Certificate checking fails during the TLS handshake, before any HTTP request is sent, so the
  // refresh token never leaves the program.
  EXPECT_TRUE(service->requests_to("POST", "/api/auth/refresh").empty());
  EXPECT_EQ(world_->entry(), std::optional<std::string>(kRecord));
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
