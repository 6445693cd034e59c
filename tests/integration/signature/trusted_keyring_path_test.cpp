// The public signature check reads the build's fixed trusted keyring path, with nothing to point it
// elsewhere: here a test folder is bound over that path's folder in a mount namespace of this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "kevra/build_config.h"
#include "platform/signature/installer_signature.h"
#include "tests/support/namespace/private_mounts.h"
#include "tests/support/signing/signing_fixtures.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::signature {
namespace {

namespace fs = std::filesystem;

std::string g_namespace_error;  // why the namespace could not be entered, if it could not

std::string check(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + file.string();
  Status done = check_installer_signature(fd, file.filename().string());
  ::close(fd);
  return done ? "accepted" : done.error();
}

TEST(TrustedKeyringPath, TheCheckTrustsOnlyTheSafeKeyringAtTheBuildsPath) {
  if (!g_namespace_error.empty()) GTEST_SKIP() << g_namespace_error;
  test::ScopedTempDir dir("kevra-keyring-path");
  auto key = test::TestKey::make(dir.path() / "key");
  ASSERT_TRUE(key) << key.error();
  auto deb = test::build_deb(dir.path() / "deb");
  ASSERT_TRUE(deb) << deb.error();
  ASSERT_TRUE(test::sign_deb(*deb, **key));
  auto app = test::build_appimage(dir.path() / "probe.AppImage");
  ASSERT_TRUE(app) << app.error();
  ASSERT_TRUE(test::sign_appimage(*app, **key));

  auto trusted = test::bind_trusted_keyring_folder(dir.path() / "keyrings");
  ASSERT_TRUE(trusted) << trusted.error();
  ASSERT_EQ(fs::path(build_config::kInstallerKeyring).filename(), trusted->filename());
  EXPECT_EQ(check(*deb), "installer signature check failed: no trusted keyring");

  ASSERT_TRUE(test::write_keyring(*trusted, {key->get()}));
  EXPECT_TRUE(fs::exists(build_config::kInstallerKeyring));
  EXPECT_EQ(check(*deb), "accepted");
  EXPECT_EQ(check(*app), "accepted");

  ASSERT_EQ(::chmod(trusted->c_str(), 0620), 0);
  EXPECT_EQ(check(*deb), "installer signature check failed: trusted keyring is writable by group or others");
  ASSERT_EQ(::chmod(trusted->c_str(), 0644), 0);
  ASSERT_EQ(::chown(trusted->c_str(), 1000, 1000), 0);
  EXPECT_EQ(check(*deb), "installer signature check failed: trusted keyring is not owned by root");

  const fs::path real = dir.path() / "real.gpg";
  ASSERT_TRUE(test::write_keyring(real, {key->get()}));
  fs::remove(*trusted);
  fs::create_symlink(real, *trusted);
  EXPECT_EQ(check(*app), "installer signature check failed: trusted keyring is a symbolic link");
}

}  // namespace
}  // namespace kevra::signature

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Before any thread exists: a namespace is entered by the calling thread alone.
  if (kevra::Status entered = kevra::test::enter_private_namespaces({}); !entered) {
    kevra::signature::g_namespace_error = entered.error();
  }
  return RUN_ALL_TESTS();
}
