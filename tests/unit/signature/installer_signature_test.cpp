// The installer signature check against real signed fixtures: packages signed by debsigs, AppImages
// signed the AppImage way, keys made by gpg, and Debian's debsig-verify as the reference for packages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/signature/installer_signature_internal.h"
#include "tests/support/process/child_process.h"
#include "tests/support/signing/signing_fixtures.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::signature {
namespace {

namespace fs = std::filesystem;
using test::TestKey;

constexpr const char kFailure[] = "installer signature check failed: ";

// Keys and fixtures made once for the whole program: gpg and debsigs are slow next to the check.
struct Fixtures {
  test::ScopedTempDir dir{"kevra-signature-test"};
  std::map<std::string, std::unique_ptr<TestKey>> keys;
  fs::path keyring;         // trusted: "trusted", "subkey", "expired", "revoked"
  fs::path untrusted_only;  // "untrusted" alone

  // Read only: a test that changes a fixture works on its own copy (copy_of).
  std::map<std::string, fs::path> debs, appimages;
  std::string error;

  Fixtures() {
    auto add = [&](const std::string& name, test::TestKeyOptions options) {
      auto key = TestKey::make(dir.path() / ("key-" + name), options);
      if (!key) return fail(key.error());
      keys[name] = std::move(*key);
    };
    add("trusted", {});
    add("subkey", {.user_id = "Kevra Subkey Signer <subkey@example.invalid>", .signing_subkey = true});
    add("expired", {.user_id = "Kevra Expired <expired@example.invalid>", .state = test::TestKeyState::Expired});
    add("revoked", {.user_id = "Kevra Revoked <revoked@example.invalid>"});
    add("untrusted", {.user_id = "Someone Else <else@example.invalid>"});
    if (!error.empty()) return;

    auto unsigned_deb = test::build_deb(dir.path() / "deb");
    if (!unsigned_deb) {
      fail(unsigned_deb.error());
      return;
    }
    auto unsigned_app = test::build_appimage(dir.path() / "unsigned.AppImage");
    if (!unsigned_app) {
      fail(unsigned_app.error());
      return;
    }
    debs["unsigned"] = *unsigned_deb;
    appimages["unsigned"] = *unsigned_app;
    for (const auto& [name, key] : keys) {
      const fs::path deb = dir.path() / (name + ".deb");
      fs::copy_file(*unsigned_deb, deb);
      if (Status s = test::sign_deb(deb, *key); !s) {
        fail(s.error());
        return;
      }
      debs[name] = deb;
      const fs::path app = dir.path() / (name + ".AppImage");
      fs::copy_file(*unsigned_app, app);
      if (Status s = test::sign_appimage(app, *key); !s) {
        fail(s.error());
        return;
      }
      appimages[name] = app;
    }
    // Revoked after signing: the signatures stand in the files, the keyring carries the revocation.
    if (Status s = keys["revoked"]->revoke(); !s) {
      fail(s.error());
      return;
    }
    keyring = dir.path() / "trusted.gpg";
    untrusted_only = dir.path() / "untrusted.gpg";
    if (Status s = test::write_keyring(
            keyring, {keys["trusted"].get(), keys["subkey"].get(), keys["expired"].get(), keys["revoked"].get()});
        !s) {
      {
        fail(s.error());
        return;
      }
    }
    if (Status s = test::write_keyring(untrusted_only, {keys["untrusted"].get()}); !s) {
      fail(s.error());
      return;
    }
  }
  void fail(const std::string& why) {
    if (error.empty()) error = why;
  }
};

Fixtures* g_fixtures = nullptr;  // made by the first test that needs them, dropped by main

Fixtures& fixtures() {
  if (g_fixtures == nullptr) g_fixtures = new Fixtures();
  return *g_fixtures;
}

class InstallerSignature : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the trusted keyring must be owned by root";
    ASSERT_TRUE(fixtures().error.empty()) << fixtures().error;
  }

  // A private copy of a fixture, for tests that change it.
  fs::path copy_of(const fs::path& fixture, const std::string& name) {
    const fs::path copy = scratch_.path() / name;
    fs::copy_file(fixture, copy, fs::copy_options::overwrite_existing);
    return copy;
  }

  Status check(const fs::path& file, const fs::path& keyring, std::string name = "") {
    if (name.empty()) name = file.filename().string();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Err("cannot open " + file.string());
    // The check reads by offset: the descriptor's own offset is the caller's and stays where it was.
    ::lseek(fd, 7, SEEK_SET);
    Status done = check_installer_signature_with_keyring(fd, name, keyring);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 7) << file;
    ::close(fd);
    return done;
  }

  static std::string reason(const Status& done) {
    if (done) return "accepted";
    const std::string& text = done.error();
    return text.rfind(kFailure, 0) == 0 ? text.substr(sizeof kFailure - 1) : "bad failure text: " + text;
  }

  test::ScopedTempDir scratch_{"kevra-signature-case"};
};

TEST_F(InstallerSignature, SignersOfPackagesAndAppImagesAreJudgedByTheTrustedKeysAlone) {
  const struct {
    std::string signer;
    std::string expected;
  } cases[] = {
      {"trusted", "accepted"},
      {"subkey", "accepted"},  // signed by the key's signing subkey
      {"untrusted", "no trusted signature"},
      {"expired", "signing key expired"},
      {"revoked", "signing key revoked"},
      {"unsigned", "no signature"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reason(check(fixtures().debs.at(c.signer), fixtures().keyring)), c.expected) << c.signer << ".deb";
    EXPECT_EQ(reason(check(fixtures().appimages.at(c.signer), fixtures().keyring)), c.expected)
        << c.signer << ".AppImage";
  }
  // A keyring of the untrusted key alone makes it the trusted one, and the others untrusted.
  EXPECT_EQ(reason(check(fixtures().debs.at("untrusted"), fixtures().untrusted_only)), "accepted");
  EXPECT_EQ(reason(check(fixtures().debs.at("trusted"), fixtures().untrusted_only)), "no trusted signature");
}

TEST_F(InstallerSignature, OneChangedByteAnywhereSignedIsRefused) {
  const fs::path deb = copy_of(fixtures().debs.at("trusted"), "changed.deb");
  auto data = test::find_ar_member(deb, "data.tar");
  ASSERT_TRUE(data) << data.error();
  ASSERT_TRUE(test::flip_byte(deb, data->offset + data->size / 2));
  EXPECT_EQ(reason(check(deb, fixtures().keyring)), "bad signature");

  const fs::path control = copy_of(fixtures().debs.at("trusted"), "control.deb");
  auto control_member = test::find_ar_member(control, "control.tar");
  ASSERT_TRUE(control_member) << control_member.error();
  ASSERT_TRUE(test::flip_byte(control, control_member->offset + 20));
  EXPECT_EQ(reason(check(control, fixtures().keyring)), "bad signature");

  const fs::path app = copy_of(fixtures().appimages.at("trusted"), "changed.AppImage");
  ASSERT_TRUE(test::flip_byte(app, 200));  // inside the program's own code and headers
  EXPECT_EQ(reason(check(app, fixtures().keyring)), "bad signature");

  // The key section is read as zeros: changing it changes nothing, which is why it is never trusted.
  const fs::path key_changed = copy_of(fixtures().appimages.at("trusted"), "key.AppImage");
  auto key_section = test::find_elf_section(key_changed, ".sig_key");
  ASSERT_TRUE(key_section) << key_section.error();
  ASSERT_TRUE(test::flip_byte(key_changed, key_section->offset + key_section->size - 1));
  EXPECT_EQ(reason(check(key_changed, fixtures().keyring)), "accepted");
}

TEST_F(InstallerSignature, AnAppImageCarryingItsSignersKeyIsStillUntrusted) {
  // Signed by the untrusted key, which it embeds: the embedded key is ignored.
  const fs::path app = copy_of(fixtures().appimages.at("unsigned"), "embedded.AppImage");
  ASSERT_TRUE(test::sign_appimage(app, *fixtures().keys.at("untrusted")));
  EXPECT_EQ(reason(check(app, fixtures().keyring)), "no trusted signature");
  // Signed by the untrusted key but embedding a trusted one: still the signer that counts.
  const fs::path borrowed = copy_of(fixtures().appimages.at("unsigned"), "borrowed.AppImage");
  ASSERT_TRUE(test::sign_appimage(borrowed, *fixtures().keys.at("untrusted"), fixtures().keys.at("trusted").get()));
  EXPECT_EQ(reason(check(borrowed, fixtures().keyring)), "no trusted signature");
}

TEST_F(InstallerSignature, ArmorHeaderLinesAreNoPartOfTheSignature) {
  // Signing tools may write "Version:" or "Comment:" lines after the BEGIN line; the signature is the
  // same and still counts.
  const fs::path app = copy_of(fixtures().appimages.at("trusted"), "headers.AppImage");
  auto section = test::find_elf_section(app, ".sha256_sig");
  ASSERT_TRUE(section) << section.error();
  std::string armored(section->size, '\0');
  {
    std::ifstream in(app, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(section->offset));
    in.read(armored.data(), static_cast<std::streamsize>(armored.size()));
  }
  armored.resize(armored.find('\0'));
  armored.insert(armored.find('\n') + 1, "Version: GnuPG v2\nComment: Kevra release signing\n");
  ASSERT_LT(armored.size(), section->size);
  ASSERT_TRUE(test::write_bytes_at(app, section->offset, armored));
  EXPECT_EQ(reason(check(app, fixtures().keyring)), "accepted");
}

TEST_F(InstallerSignature, OnlySignaturesOverBinaryDataCount) {
  // A canonical-text signature verifies text whose line endings changed: it does not cover the bytes.
  const TestKey& key = *fixtures().keys.at("trusted");
  const fs::path app = copy_of(fixtures().appimages.at("unsigned"), "text.AppImage");
  ASSERT_TRUE(test::sign_appimage(app, key, nullptr, true));
  EXPECT_EQ(reason(check(app, fixtures().keyring)), "signature is not over binary data");

  // The same for a package whose origin signature is replaced by a text one, same length or not.
  const fs::path deb = copy_of(fixtures().debs.at("unsigned"), "text.deb");
  std::string signed_bytes;
  for (const char* member : {"debian-binary", "control.tar", "data.tar"}) {
    auto place = test::find_ar_member(deb, member);
    ASSERT_TRUE(place) << place.error();
    std::ifstream in(deb, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(place->offset));
    std::string part(place->size, '\0');
    in.read(part.data(), static_cast<std::streamsize>(part.size()));
    signed_bytes += part;
  }
  auto text_signature = key.sign_detached(signed_bytes, false, true);
  ASSERT_TRUE(text_signature) << text_signature.error();
  const fs::path signature_file = scratch_.path() / "_gpgorigin";
  { std::ofstream(signature_file, std::ios::binary) << *text_signature; }
  auto added = test::run_child({"/usr/bin/ar", "q", deb.string(), signature_file.string()}, test::environment_with({}));
  ASSERT_TRUE(added && added->exit_code == 0);
  EXPECT_EQ(reason(check(deb, fixtures().keyring)), "signature is not over binary data");

  // Bytes that are no OpenPGP packets at all.
  const fs::path junk = copy_of(fixtures().appimages.at("unsigned"), "junk.AppImage");
  auto section = test::find_elf_section(junk, ".sha256_sig");
  ASSERT_TRUE(section) << section.error();
  ASSERT_TRUE(test::write_bytes_at(junk, section->offset, "not a signature"));
  EXPECT_EQ(reason(check(junk, fixtures().keyring)), "malformed signature");
}

TEST_F(InstallerSignature, PackagesThatAreNotExactlyTheSignedMembersAreRefused) {
  // Bytes after the last member.
  const fs::path extra = copy_of(fixtures().debs.at("trusted"), "extra.deb");
  { std::ofstream(extra, std::ios::app | std::ios::binary) << "extra"; }
  EXPECT_EQ(reason(check(extra, fixtures().keyring)), "malformed package: truncated archive");

  // A second signature member (debsigs adds a maintainer's signature beside the origin's).
  const fs::path twice = copy_of(fixtures().debs.at("trusted"), "twice.deb");
  auto maint = test::run_child({"/usr/bin/debsigs", "--sign=maint",
                                "--default-key=" + fixtures().keys.at("trusted")->fingerprint(), twice.string()},
                               test::environment_with({"GNUPGHOME=" + fixtures().keys.at("trusted")->home().string()}));
  ASSERT_TRUE(maint && maint->exit_code == 0) << (maint ? maint->err : maint.error());
  EXPECT_EQ(reason(check(twice, fixtures().keyring)), "more than one signature");

  // Truncated inside the signature member, and inside data.tar.
  const fs::path cut = copy_of(fixtures().debs.at("trusted"), "cut.deb");
  fs::resize_file(cut, fs::file_size(cut) - 10);
  EXPECT_EQ(reason(check(cut, fixtures().keyring)), "malformed package: truncated archive");
  auto data = test::find_ar_member(cut, "data.tar");
  ASSERT_TRUE(data) << data.error();
  fs::resize_file(cut, data->offset + 5);
  EXPECT_EQ(reason(check(cut, fixtures().keyring)), "malformed package: truncated archive");

  // Not an archive at all, and an AppImage named as a package.
  EXPECT_EQ(reason(check(fixtures().appimages.at("trusted"), fixtures().keyring, "probe.deb")),
            "malformed package: not an ar archive");
}

TEST_F(InstallerSignature, MalformedOrUnsignedElfFilesAreRefused) {
  // The plain probe program has no signature section.
  const fs::path plain = copy_of(fixtures().appimages.at("unsigned"), "plain.AppImage");
  ASSERT_TRUE(test::run_child(
      {"/usr/bin/objcopy", "--remove-section", ".sha256_sig", "--remove-section", ".sig_key", plain.string()},
      test::environment_with({})));
  EXPECT_EQ(reason(check(plain, fixtures().keyring)), "no signature");

  const fs::path cut = copy_of(fixtures().appimages.at("trusted"), "cut.AppImage");
  fs::resize_file(cut, fs::file_size(cut) - 100);  // the section table is at the end
  EXPECT_EQ(reason(check(cut, fixtures().keyring)), "malformed AppImage: ELF section table outside the file");
  EXPECT_EQ(reason(check(fixtures().debs.at("trusted"), fixtures().keyring, "probe.AppImage")),
            "malformed AppImage: not an ELF file");
}

TEST_F(InstallerSignature, WindowsInstallersAndOtherKindsAreNeverAccepted) {
  for (const char* name : {"setup.exe", "SETUP.EXE", "setup.msi", "Setup.Msi"}) {
    EXPECT_EQ(reason(check(fixtures().debs.at("trusted"), fixtures().keyring, name)),
              "Windows installers cannot be checked on this system")
        << name;
  }
  EXPECT_EQ(reason(check(fixtures().debs.at("trusted"), fixtures().keyring, "probe.deb.txt")),
            "unsupported installer kind");
  // The ending's letter case does not matter for the formats either.
  EXPECT_EQ(reason(check(fixtures().debs.at("trusted"), fixtures().keyring, "PROBE.DEB")), "accepted");
  EXPECT_EQ(reason(check(fixtures().appimages.at("trusted"), fixtures().keyring, "probe.appimage")), "accepted");
}

TEST_F(InstallerSignature, OnlyARootOwnedKeyringThatNobodyElseCanWriteIsTrusted) {
  const fs::path dir = scratch_.path();
  const fs::path copy = dir / "keyring.gpg";
  fs::copy_file(fixtures().keyring, copy);
  const fs::path& good = fixtures().debs.at("trusted");
  EXPECT_EQ(reason(check(good, copy)), "accepted");

  ASSERT_EQ(::chmod(copy.c_str(), 0664), 0);
  EXPECT_EQ(reason(check(good, copy)), "trusted keyring is writable by group or others");
  ASSERT_EQ(::chmod(copy.c_str(), 0646), 0);
  EXPECT_EQ(reason(check(good, copy)), "trusted keyring is writable by group or others");
  ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
  ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
  EXPECT_EQ(reason(check(good, copy)), "trusted keyring is not owned by root");
  ASSERT_EQ(::chown(copy.c_str(), 0, 0), 0);

  const fs::path link = dir / "link.gpg";
  fs::create_symlink(copy, link);
  EXPECT_EQ(reason(check(good, link)), "trusted keyring is a symbolic link");
  EXPECT_EQ(reason(check(good, dir / "absent.gpg")), "no trusted keyring");
  EXPECT_EQ(reason(check(good, dir)), "trusted keyring is not a regular file");
  const fs::path fifo = dir / "fifo.gpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(reason(check(good, fifo)), "trusted keyring is not a regular file");
}

TEST_F(InstallerSignature, DebsigVerifyWithAMatchingPolicyAgreesOnPackages) {
  const TestKey& key = *fixtures().keys.at("trusted");
  const fs::path keyring = scratch_.path() / "only-trusted.gpg";
  ASSERT_TRUE(test::write_keyring(keyring, {&key}));
  auto policy = test::write_debsig_policy(scratch_.path() / "debsig", key, keyring);
  ASSERT_TRUE(policy) << policy.error();
  auto debsig_verify = [&](const fs::path& deb) {
    std::vector<std::string> argv = {"/usr/bin/debsig-verify", "--quiet"};
    argv.insert(argv.end(), policy->begin(), policy->end());
    argv.push_back(deb.string());
    auto run = test::run_child(argv, test::environment_with({}));
    return run ? run->exit_code : -1;
  };

  const fs::path changed = copy_of(fixtures().debs.at("trusted"), "changed.deb");
  auto data = test::find_ar_member(changed, "data.tar");
  ASSERT_TRUE(data) << data.error();
  ASSERT_TRUE(test::flip_byte(changed, data->offset + data->size / 2));

  const struct {
    fs::path deb;
    bool accepted;
  } cases[] = {
      {fixtures().debs.at("trusted"), true},
      {fixtures().debs.at("untrusted"), false},
      {fixtures().debs.at("unsigned"), false},
      {changed, false},
  };
  for (const auto& c : cases) {
    const bool ours = check(c.deb, keyring).ok();
    EXPECT_EQ(ours, c.accepted) << c.deb;
    EXPECT_EQ(debsig_verify(c.deb) == 0, c.accepted) << c.deb;
  }
}

TEST_F(InstallerSignature, TheProjectsSigningScriptMakesOneOriginSignatureTheCheckAccepts) {
  const fs::path deb = copy_of(fixtures().debs.at("untrusted"), "resigned.deb");
  const TestKey& key = *fixtures().keys.at("trusted");
  const std::vector<std::string> argv = {KEVRA_SOURCE_DIR "/packaging/sign-deb.sh", deb.string(), key.fingerprint(),
                                         key.home().string()};
  // Signing an already signed package replaces its signature: there is still one.
  auto run = test::run_child(argv, test::environment_with({}));
  ASSERT_TRUE(run) << run.error();
  ASSERT_EQ(run->exit_code, 0) << run->err;
  EXPECT_EQ(reason(check(deb, fixtures().keyring)), "accepted");
  auto again = test::run_child(argv, test::environment_with({}));
  ASSERT_TRUE(again && again->exit_code == 0);
  EXPECT_EQ(reason(check(deb, fixtures().keyring)), "accepted");
  auto usage = test::run_child({argv[0]}, test::environment_with({}));
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->exit_code, 2);
}

TEST_F(InstallerSignature, TheProbeAppImageRecordsThatItRan) {
  // The fixture that shows, in the update command's tests, whether an AppImage was started.
  const fs::path app = copy_of(fixtures().appimages.at("trusted"), "run.AppImage");
  ::chmod(app.c_str(), 0755);
  auto run = test::run_child({app.string()}, test::environment_with({}));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_TRUE(fs::exists(test::probe_marker(app)));
}

}  // namespace
}  // namespace kevra::signature

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  delete kevra::signature::g_fixtures;  // stops the keys' agents and removes the folder
  return status;
}
