/*
 * Checks how vault_dir builds its path from four environment variables, and the hash that ends the
 * directory name. Each case sets up its variables through ScopedEnv guards, which put the process
 * environment back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "shared-signin/src/net/vault_dir.h"

namespace kevra::shared_signin {
namespace {

// Sets (or, with std::nullopt, unsets) one environment variable for the scope of a case.
class ScopedEnv {
 public:
  // An empty string sets the variable to empty, which differs from unsetting it. The old value is
  // copied because changing the environment may invalidate getenv's pointer.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a pointer and used again in the destructor, so the name must outlive the object;
  // string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

struct DirCase {
  const char* name;
  std::optional<std::string> signin_dir, runtime_dir, home, tmpdir;
  std::string expected;
};

TEST(VaultDir, FollowsTheNamingRule) {
  const DirCase cases[] = {
      {"chosen directory used unchanged", "/srv/vault/", "/run/user/7", "/home/user", "/t", "/srv/vault/"},
      {"chosen but empty is ignored", "", "/run/user/7", "/home/user", "/t", "/run/user/7/kevra-signin-09ba673d"},
      {"leading zero of the hash kept", std::nullopt, "/run/user/7", "/home/user", "/t",
       "/run/user/7/kevra-signin-09ba673d"},
      {"HOME unset hashes no bytes", std::nullopt, "/run/user/7", std::nullopt, "/t",
       "/run/user/7/kevra-signin-84222325"},
      {"HOME not UTF-8 hashes no bytes", std::nullopt, "/run/user/7", "/home/\xff", "/t",
       "/run/user/7/kevra-signin-84222325"},
      {"runtime dir empty: temporary directory", std::nullopt, "", "/root", "/t", "/t/kevra-signin-d5b83f0a"},
      {"runtime dir unset: temporary directory", std::nullopt, std::nullopt, "/root", "/t", "/t/kevra-signin-d5b83f0a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The guards last for one pass of the loop, so no case sees the variables of another.
    ScopedEnv signin("KEVRA_SIGNIN_DIR", c.signin_dir);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime_dir);
    ScopedEnv home("HOME", c.home);
    ScopedEnv tmp("TMPDIR", c.tmpdir);
    EXPECT_EQ(vault_dir().string(), c.expected);
  }
}

TEST(VaultDir, HashIsTheLowHalfOfFnv1a64) {
  // With no bytes to hash, the FNV-1a start value 0xcbf29ce484222325 is left, and its low half is
  // 84222325, as in the HOME unset case.
  EXPECT_EQ(vault_name_hash(""), 0x84222325u);
  EXPECT_EQ(vault_name_hash("/home/user"), 0x09ba673du);
  EXPECT_EQ(vault_name_hash("a"), 0x8601ec8cu);  // FNV-1a 64 of "a" is 0xaf63dc4c8601ec8c
}

}  // namespace
}  // namespace kevra::shared_signin
