// The shared record in the credential store: the one entry named by the vault's service and user.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/os/credential_store.h"
#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/signin_vault.h"

namespace kevra::shared_signin {

// The longest record text the store takes, in UTF-16 code units: the limit of the Windows entry,
// applied on every back end so that all shells refuse the same records.
inline constexpr std::size_t kRecordTextLimit = 1280;

// A handle on the credential entry; each operation below opens it anew.
struct CredentialEntry {
  std::shared_ptr<const os::CredentialStore> store;
  std::string service;
  std::string user;
};

// The entry named by the vault, or the store's error text.
Result<CredentialEntry> open_entry(const SigninVault& vault);

// A valid record; std::nullopt for no entry or a stored text that is not a valid record (the entry
// is left as it is); or the store's error text.
Result<std::optional<SharedRecord>> load_record(const SigninVault& vault);

// Sets the entry's secret to `text`, replacing any earlier one.
Status store_record(const SigninVault& vault, std::string_view text);

// Makes the shared record of `user_id` and `refresh_token` and stores it. False when the ids break the
// record's rules (nothing is stored then) or the store fails (its text is not needed by any caller).
bool store_new_record(const SigninVault& vault, std::string_view user_id, std::string_view refresh_token);

// Deletes the entry; a missing entry counts as success.
Status delete_record(const SigninVault& vault);

}  // namespace kevra::shared_signin
