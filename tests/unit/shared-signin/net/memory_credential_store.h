// A fake credential store in memory, for testing the store's logic without a Secret Service: it
// counts the calls and can be told to fail them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/os/credential_store.h"

namespace kevra::test {

class MemoryCredentialStore final : public os::CredentialStore {
 public:
  using Key = std::pair<std::string, std::string>;

  mutable std::map<Key, std::string> entries;
  mutable int calls = 0;
  std::optional<std::string> get_error;
  std::optional<std::string> set_error;
  std::optional<std::string> remove_error;

  Result<std::optional<std::string>> get(std::string_view service, std::string_view user) const override {
    ++calls;
    if (get_error) return Err(*get_error);
    auto found = entries.find(Key(service, user));
    if (found == entries.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
  Status set(std::string_view service, std::string_view user, std::string_view secret) const override {
    ++calls;
    if (set_error) return Err(*set_error);
    entries[Key(service, user)] = std::string(secret);
    return ok_status();
  }
  Status remove(std::string_view service, std::string_view user) const override {
    ++calls;
    if (remove_error) return Err(*remove_error);
    entries.erase(Key(service, user));
    return ok_status();
  }
};

}  // namespace kevra::test
