// A vault on a temporary directory and the in-memory credential store, for the store's logic.
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>

#include "kevra/build_config.h"
#include "shared-signin/src/net/signin_vault.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"
#include "tests/unit/shared-signin/net/memory_credential_store.h"

namespace kevra::test {

class VaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.path().empty());
    store_ = std::make_shared<MemoryCredentialStore>();
    const auto names = shared_signin::shared_entry_names();
    // The logout exchange goes to a closed loopback port: it fails at once, and its outcome is ignored.
    shared_signin::SigninClientTestOptions closed;
    closed.connect_to = {std::string(build_config::kAppHost) + ":443:127.0.0.1:9"};
    vault_ = {names.service,
              names.user,
              root_.path() / "vault",
              std::chrono::milliseconds(0),
              shared_signin::signin_http_client(closed),
              store_};
  }
  MemoryCredentialStore::Key entry_key() const { return {vault_.service_name, vault_.user_name}; }

  ScopedTempDir root_{"kevra-vault"};
  std::shared_ptr<MemoryCredentialStore> store_;
  shared_signin::SigninVault vault_;
};

}  // namespace kevra::test
