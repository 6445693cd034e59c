// What every shared sign-in operation builds first, and the words its failures are reported as.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/os/credential_store.h"
#include "shared-signin/src/net/signin_http_client.h"

namespace kevra::shared_signin {

// The names of the one credential entry that every shell of the family uses.
struct SharedEntryNames {
  std::string service;  // "ir.kevra.desktop.signin"
  std::string user;     // "shared"
};
SharedEntryNames shared_entry_names();

// How long every caller waits for the device lock.
inline constexpr std::chrono::milliseconds kSigninLockWait{3000};

// Built afresh for one operation and dropped when it ends.
struct SigninVault {
  std::string service_name;
  std::string user_name;
  std::filesystem::path dir;
  std::chrono::milliseconds lock_wait{kSigninLockWait};
  std::shared_ptr<const SigninHttpClient> client;
  // The credential store the entry lives in: the system's; tests hand in their own.
  std::shared_ptr<const os::CredentialStore> credentials;
};

// The vault of one operation on `dir`: the entry names, the 3 s wait, a new sign-in client and the
// system's credential store.
SigninVault make_signin_vault(std::filesystem::path dir);

// A failed shared sign-in operation, reported to pages and on the command line as its word.
class SigninError {
 public:
  enum class Kind { Busy, Refused, NoVault, Other };

  static SigninError busy() { return SigninError(Kind::Busy, "busy"); }
  static SigninError refused() { return SigninError(Kind::Refused, "refused"); }
  static SigninError no_vault() { return SigninError(Kind::NoVault, "no-vault"); }
  // A fixed word of the failing operation ("bad-token", "unavailable", ...).
  static SigninError other(std::string word) { return SigninError(Kind::Other, std::move(word)); }

  Kind kind() const { return kind_; }
  const std::string& word() const { return word_; }
  bool operator==(const SigninError&) const = default;

 private:
  SigninError(Kind kind, std::string word) : kind_(kind), word_(std::move(word)) {}
  Kind kind_;
  std::string word_;
};

}  // namespace kevra::shared_signin
