/*
 * Gives tests a keyring of their own and direct access to the two things shells share: one keyring
 * entry and the stamp file in a vault folder. The entry is reached by running secret-tool on the
 * private bus, the stamp through the file itself. start() has to come first, since the entry
 * functions and shell_environment() use its keyring session.
 */
#include "tests/support/e2e/signin_world.h"

#include <chrono>
#include <fstream>

#include "shared-signin/src/net/signout_stamp.h"
#include "tests/support/e2e/sandbox.h"
#include "tests/support/process/child_process.h"

namespace kevra::test::e2e {

namespace {

// Store, lookup and clear all pass this same pair of attributes, so they address one entry, and
// storing again replaces it.
const char kService[] = "ir.kevra.desktop.signin";
const char kUser[] = "shared";

}  // namespace

Result<std::unique_ptr<SigninWorld>, std::string> SigninWorld::start() {
  auto keyring = KeyringSession::start();
  if (!keyring) return Err("keyring: " + keyring.error());
  auto world = std::unique_ptr<SigninWorld>(new SigninWorld());
  world->keyring_ = std::move(keyring).value();
  return world;
}

std::filesystem::path SigninWorld::new_vault(const std::string& name) const { return work_dir() / ("vault-" + name); }

std::vector<std::string> SigninWorld::shell_environment(const std::filesystem::path& vault) const {
  // ShellProcess applies these after its own defaults, so they override its sign-in folder and
  // KEVRA_SHARED_SIGNIN=0.
  return {"DBUS_SESSION_BUS_ADDRESS=" + keyring_->bus_address(), "KEVRA_SIGNIN_DIR=" + vault.string(),
          "KEVRA_SHARED_SIGNIN=1"};
}

Result<std::string> SigninWorld::secret_tool(const std::vector<std::string>& args, const std::string& input,
                                             int* code) const {
  std::vector<std::string> argv = {"/usr/bin/secret-tool"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto done = run_child(argv, environment_with(keyring_->environment()), input);
  if (!done) return Err(done.error());
  *code = done->exit_code;
  // A nonzero exit counts as an error only with text on standard error. A silent one is returned
  // as a result, and callers have to look at `code`.
  if (done->exit_code != 0 && !done->err.empty()) return Err("secret-tool: " + done->err);
  return done->out;
}

Status SigninWorld::put_entry(const std::string& secret) const {
  int code = 0;
  auto done = secret_tool({"store", "--label=kevra shared sign-in", "service", kService, "user", kUser}, secret, &code);
  if (!done) return Err(done.error());
  if (code != 0) return Err("secret-tool store failed");
  return {};
}

std::optional<std::string> SigninWorld::entry() const {
  int code = 0;
  auto done = secret_tool({"lookup", "service", kService, "user", kUser}, "", &code);
  if (!done || code != 0) return std::nullopt;  // lookup ends with 1 and says nothing when there is none
  return *done;
}

Status SigninWorld::delete_entry() const {
  int code = 0;
  // The exit code is not examined, so clearing an entry that is silently reported as absent
  // succeeds.
  auto done = secret_tool({"clear", "service", kService, "user", kUser}, "", &code);
  if (!done) return Err(done.error());
  return {};
}

std::int64_t SigninWorld::stamp(const std::filesystem::path& vault) { return shared_signin::read_signed_out_at(vault); }

Status SigninWorld::write_stamp_text(const std::filesystem::path& vault, const std::string& text) {
  std::error_code ec;
  // An error here is not reported by itself: without the folder the file cannot be opened, and the
  // flush check below fails.
  std::filesystem::create_directories(vault, ec);
  std::ofstream out(vault / "signed-out-at", std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) return Err("cannot write the stamp in " + vault.string());
  return {};
}

Status SigninWorld::remove_stamp(const std::filesystem::path& vault) {
  std::error_code ec;
  // remove() sets no error for a missing file, so removing an absent stamp succeeds.
  std::filesystem::remove(vault / "signed-out-at", ec);
  if (ec) return Err("cannot remove the stamp: " + ec.message());
  return {};
}

std::int64_t unix_millis_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace kevra::test::e2e
