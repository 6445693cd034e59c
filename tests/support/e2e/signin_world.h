// The shared sign-in around the real program under test: a real gnome-keyring on a private session
// bus (tests/support/keyring), vault directories of the test's own, and the one keyring entry that
// every shell of the family shares, read and written from the test.
//
//   auto world = SigninWorld::start();                       // after the display, inside the sandbox
//   world->put_entry(R"({"v":1,"user_id":"u","refresh_token":"...","updated_at":1})");
//   const fs::path vault = world->new_vault("two-shells");   // one per test, shared by its shells
//   auto shell = ShellProcess::start(program, display, {.environment = world->shell_environment(vault)});
//   ... world->entry() ...                                    // std::nullopt once the entry is gone
//
// shell_environment() gives the program the keyring's bus as its session bus, KEVRA_SIGNIN_DIR and
// KEVRA_SHARED_SIGNIN=1; add "KEVRA_SHARED_SIGNIN=0" after it to switch the sign-in off. Every shell
// still has a home of its own, so two shells on one vault keep their own web data (cookies).
//
// The sign-in endpoints of the fake service are scripted with route() (sandbox.h); a test's request
// log is FakeService::requests_to("POST", "/api/auth/refresh") and the like.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "tests/support/keyring/keyring_session.h"

namespace kevra::test::e2e {

class SigninWorld {
 public:
  static Result<std::unique_ptr<SigninWorld>, std::string> start();

  const KeyringSession& keyring() const { return *keyring_; }

  // A new empty-to-be vault directory below the test's files (not created: the program makes it).
  std::filesystem::path new_vault(const std::string& name) const;

  // What a shell needs to use this keyring and `vault` with the shared sign-in on.
  std::vector<std::string> shell_environment(const std::filesystem::path& vault) const;

  // The shared entry (service "ir.kevra.desktop.signin", user "shared"): stored, read, removed.
  Status put_entry(const std::string& secret) const;
  std::optional<std::string> entry() const;  // std::nullopt: no entry
  Status delete_entry() const;

  // The vault's "signed-out-at" stamp: what the shells read (0 when missing), and rewriting it with
  // any text, or removing it.
  static std::int64_t stamp(const std::filesystem::path& vault);
  static Status write_stamp_text(const std::filesystem::path& vault, const std::string& text);
  static Status remove_stamp(const std::filesystem::path& vault);

 private:
  SigninWorld() = default;
  Result<std::string> secret_tool(const std::vector<std::string>& args, const std::string& input, int* code) const;

  std::unique_ptr<KeyringSession> keyring_;
};

// Unix milliseconds now, as the stamp counts them.
std::int64_t unix_millis_now();

}  // namespace kevra::test::e2e
