#include "shared-signin/src/net/record_store.h"

#include "shared-signin/src/net/shared_record_reader.h"
#include "shared-signin/src/net/utf8_text.h"

namespace kevra::shared_signin {

Result<CredentialEntry> open_entry(const SigninVault& vault) {
  if (!vault.credentials) return Err("no credential store");
  if (vault.service_name.empty() || vault.user_name.empty()) return Err("the entry needs a service and a user name");
  return CredentialEntry{vault.credentials, vault.service_name, vault.user_name};
}

Result<std::optional<SharedRecord>> load_record(const SigninVault& vault) {
  auto entry = open_entry(vault);
  if (!entry) return Err(std::move(entry.error()));
  auto secret = entry->store->get(entry->service, entry->user);
  if (!secret) return Err(std::move(secret.error()));
  if (!secret->has_value()) return std::optional<SharedRecord>();
  return read_shared_record(**secret);
}

Status store_record(const SigninVault& vault, std::string_view text) {
  const auto units = utf16_length(text);
  if (!units) return Err("the record text is not UTF-8");
  if (*units > kRecordTextLimit) return Err("the record text is longer than the credential store takes");
  auto entry = open_entry(vault);
  if (!entry) return Err(std::move(entry.error()));
  return entry->store->set(entry->service, entry->user, text);
}

Status delete_record(const SigninVault& vault) {
  auto entry = open_entry(vault);
  if (!entry) return Err(std::move(entry.error()));
  return entry->store->remove(entry->service, entry->user);
}

}  // namespace kevra::shared_signin
