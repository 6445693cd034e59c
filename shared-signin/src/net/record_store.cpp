#include "shared-signin/src/net/record_store.h"

#include "platform/text/unicode.h"
#include "shared-signin/src/net/shared_record_reader.h"

namespace kevra::shared_signin {
namespace {

// How many UTF-16 code units the text takes (the Windows entry's measure); none when it is not UTF-8.
std::optional<std::size_t> utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::DecodedChar c = text::decode_utf8_at(utf8, pos);
    if (!c.valid) return std::nullopt;
    units += c.code_point > 0xFFFF ? 2 : 1;
    pos += c.length;
  }
  return units;
}

}  // namespace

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

bool store_new_record(const SigninVault& vault, std::string_view user_id, std::string_view refresh_token) {
  auto record = SharedRecord::create(user_id, refresh_token);
  return record && store_record(vault, shared_record_to_json(*record)).ok();
}

}  // namespace kevra::shared_signin
