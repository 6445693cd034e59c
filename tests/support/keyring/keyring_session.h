// A real Secret Service for tests: a private D-Bus session bus and a gnome-keyring daemon on it,
// with its keyring files in a temporary home, unlocked with a test password.
//
//   auto session = kevra::test::KeyringSession::start();   // Result: the error says what failed
//   session->export_to_this_process();                      // before this process's first store call
//   run_child(argv, environment_with(session->environment()));   // or hand them to a child
//
// Nothing of the machine's own session is used or changed. The destructor stops both daemons by their
// process ids and removes the temporary home; should the test process die first, they get SIGTERM
// (parent-death signal of the thread that started them).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::test {

class KeyringSession {
 public:
  // Starts the bus, then the keyring daemon fed `password` on its standard input, and waits until
  // the default collection ("login") exists and is unlocked.
  static Result<std::unique_ptr<KeyringSession>> start(const std::string& password = "kevra-test-password");
  // A private session bus alone: a session on which no Secret Service runs or can be activated.
  static Result<std::unique_ptr<KeyringSession>> start_bus_only();

  ~KeyringSession();
  KeyringSession(const KeyringSession&) = delete;
  KeyringSession& operator=(const KeyringSession&) = delete;

  const std::string& bus_address() const { return bus_address_; }
  // The temporary root: home/, data/, runtime/ and the daemons' logs live below it.
  const std::filesystem::path& root() const { return root_; }

  // "NAME=value" for DBUS_SESSION_BUS_ADDRESS, HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR.
  std::vector<std::string> environment() const;
  // Sets environment() in this process (setenv), for code under test that runs in-process.
  void export_to_this_process() const;

  // Locks the default collection through the Secret Service interface.
  Status lock_default_collection() const;

 private:
  KeyringSession() = default;
  Status start_bus();
  Status start_keyring(const std::string& password);
  Status wait_for_default_collection() const;

  ScopedTempDir dir_{"kevra-keyring"};  // removed after the daemons are stopped
  std::filesystem::path root_ = dir_.path();
  std::string bus_address_;
  int bus_pid_ = -1;
  int keyring_pid_ = -1;
};

}  // namespace kevra::test
