// Signed installer fixtures for tests: OpenPGP test keys (gpg in batch mode, a GnuPG home of their
// own), a minimal Debian package built with dpkg-deb and signed with debsigs, an AppImage-like ELF
// program that records that it ran, signed the AppImage way, and the trusted keyring bound over the
// build's fixed path inside a private mount namespace. The tools are the system's own (gpg, gpgconf,
// dpkg-deb, debsigs, objcopy, readelf, sha256sum); nothing here reads the user's keyring.
//
//   ScopedTempDir dir;
//   auto key = TestKey::make(dir.path() / "trusted");             // a valid ed25519 signing key
//   auto deb = build_deb(dir.path() / "pkg");                      // dir/pkg/probe_1.0_all.deb
//   sign_deb(*deb, **key);                                         // adds _gpgorigin
//   auto app = build_appimage(dir.path() / "probe.AppImage");      // zeroed .sha256_sig/.sig_key
//   sign_appimage(*app, **key);                                    // signature and the signer's key
//   write_keyring(dir.path() / "keys.gpg", {key->get()});
//
//   // In a test process that has entered enter_private_namespaces() (root):
//   auto place = bind_trusted_keyring_folder(dir.path() / "keyrings");   // over the fixed path's folder
//   write_keyring(*place, {key->get()});                                   // now the trusted keyring
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace kevra::test {

namespace fs = std::filesystem;

enum class TestKeyState {
  Valid,    // no expiry
  Expired,  // made and used with the clock set to 2020-01-01, expired since 2020-12-31
};

struct TestKeyOptions {
  std::string user_id = "Kevra Test Signer <signer@example.invalid>";
  TestKeyState state = TestKeyState::Valid;
  // A primary key that only certifies, with an ed25519 subkey that signs (signatures name the
  // subkey); otherwise the primary key signs.
  bool signing_subkey = false;
};

// One OpenPGP secret key in the GnuPG home `home` (made 0700; the agent it starts is stopped when the
// value is dropped). Every gpg run of the key, debsigs' included, uses that home.
class TestKey {
 public:
  static Result<std::unique_ptr<TestKey>> make(const fs::path& home, TestKeyOptions options = {});
  ~TestKey();
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  const fs::path& home() const { return home_; }
  // The primary key's fingerprint (40 hex digits, upper case).
  const std::string& fingerprint() const { return fingerprint_; }
  // The signing key's long key id (the subkey's when there is one): the name debsig-verify files
  // its policies under.
  const std::string& signing_key_id() const { return signing_key_id_; }

  // The public key with its signatures (and revocation, once revoked), binary.
  Result<std::string> public_key() const;
  // A detached signature over `data`, binary or armored; `text_mode` makes it a canonical-text
  // signature (type 0x01) instead of a binary one.
  Result<std::string> sign_detached(std::string_view data, bool armored, bool text_mode = false) const;
  // Revokes the primary key with the revocation certificate gpg made with it. Signatures made
  // before stay in their files; public_key() now carries the revocation.
  Status revoke();
  // Runs gpg with this key's home and `args`; gives its standard output.
  Result<std::string> gpg(const std::vector<std::string>& args, const std::string& input = "") const;

 private:
  TestKey() = default;
  fs::path home_;
  std::string fingerprint_;
  std::string signing_key_id_;
};

// Writes the public keys of `keys`, one after another, to `file` (an OpenPGP keyring, mode 0644).
Status write_keyring(const fs::path& file, const std::vector<const TestKey*>& keys);

struct DebOptions {
  std::string package = "probe";
  std::string version = "1.0";
  // The one file the package installs, /usr/share/doc/<package>/payload, and its bytes.
  std::string payload = "probe package payload\n";
};

// Builds a minimal package with dpkg-deb (gzip members, root-owned files) in the folder `dir` (made
// when missing); gives the .deb's path, "<package>_<version>_all.deb".
Result<fs::path> build_deb(const fs::path& dir, const DebOptions& options = {});

// Adds a debsigs origin signature ("_gpgorigin") made with `key` to the package.
Status sign_deb(const fs::path& deb, const TestKey& key);

// Where a member's contents start in an ar archive and how long they are (for tests that change one
// byte of a member); an error when there is no such member.
struct MemberPlace {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};
Result<MemberPlace> find_ar_member(const fs::path& archive, std::string_view name_prefix);

// Copies the probe program to `file` (mode 0755) and adds the AppImage signature sections to it with
// objcopy: ".sha256_sig" of 1024 and ".sig_key" of 8192 zero bytes. When run, the probe writes "ran\n"
// to probe_marker(file) and exits 0.
Result<fs::path> build_appimage(const fs::path& file);
fs::path probe_marker(const fs::path& appimage);

// Signs the AppImage the AppImage way: the armored detached signature of `signer` over the hex
// SHA-256 of the file (sections still zero, computed with sha256sum) goes into ".sha256_sig" and the
// public key of `embedded` (the signer when null) into ".sig_key", both written in place.
// `text_mode` signs the digest as canonical text, which the check refuses.
Status sign_appimage(const fs::path& file, const TestKey& signer, const TestKey* embedded = nullptr,
                     bool text_mode = false);

// Where a section's bytes lie in an ELF file, read with readelf.
Result<MemberPlace> find_elf_section(const fs::path& file, std::string_view name);

// Writes `bytes` over `file` at `offset`, in place.
Status write_bytes_at(const fs::path& file, std::uint64_t offset, std::string_view bytes);

// Flips the lowest bit of the byte at `offset` of `file`, in place.
Status flip_byte(const fs::path& file, std::uint64_t offset);

// Inside a private mount namespace (tests/support/namespace): makes `dir` (root-owned, 0755), binds
// it over the folder of `trusted` (the build's fixed trusted keyring by default) and gives the path
// inside `dir` that the check now reads as the trusted keyring; nothing is there until the test
// writes it, so the test can also put a link, a group-writable file or another user's file there.
Result<fs::path> bind_trusted_keyring_folder(const fs::path& dir, const fs::path& trusted = {});

// A debsig-verify policy tree for `key` under `dir` ("policies/<key id>/kevra.pol" and
// "keyrings/<key id>/trusted.gpg", holding the keyring `keyring`); gives the arguments that point
// debsig-verify at it: "--policies-dir", ..., "--keyrings-dir", ....
Result<std::vector<std::string>> write_debsig_policy(const fs::path& dir, const TestKey& key, const fs::path& keyring);

}  // namespace kevra::test
