// The desktop's credential store: secrets named by a service and a user name.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace kevra::os {

// One back end of the store. Every call is self-contained (no open handle is kept between calls) and
// may block, but never longer than the back end's bounded wait.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The secret text; std::nullopt when the store holds no such entry; or the store's error text
  // (unreachable store, locked keyring, a secret that is not UTF-8 text).
  virtual Result<std::optional<std::string>> get(std::string_view service, std::string_view user) const = 0;
  // Creates the entry, or replaces the secret of an existing one, so that exactly one entry remains.
  virtual Status set(std::string_view service, std::string_view user, std::string_view secret) const = 0;
  // Deletes the entry; an entry that does not exist counts as deleted.
  virtual Status remove(std::string_view service, std::string_view user) const = 0;
};

// How long one call to the Secret Service may take before it is cancelled and fails.
inline constexpr std::chrono::milliseconds kCredentialStoreWait{5000};

// The Secret Service on the session bus (gnome-keyring, KWallet and others), default collection.
std::shared_ptr<const CredentialStore> secret_service_credential_store(
    std::chrono::milliseconds wait = kCredentialStoreWait);

// The store of this desktop.
std::shared_ptr<const CredentialStore> system_credential_store();

}  // namespace kevra::os
