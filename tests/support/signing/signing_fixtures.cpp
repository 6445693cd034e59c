/*
 * Makes keys, packages and programs for signature tests by running the system's tools as child
 * processes and patching file bytes directly. A TestKey stands for one GnuPG home, and its gpg
 * runs and the debsigs run are pointed there by GNUPGHOME, so they share its keys and clock. A
 * file is built unsigned first, and a signing step then changes it in place. The two find
 * functions give offsets that write_bytes_at and flip_byte can use to alter chosen bytes. Failures
 * come back as error text, so a test can report which step went wrong.
 */
#include "tests/support/signing/signing_fixtures.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kevra/build_config.h"
#include "tests/support/files/file_text.h"
#include "tests/support/process/child_process.h"

namespace kevra::test {
namespace {

// Room reserved for the armored signature and key; sign_appimage refuses text that would fill its
// section completely.
constexpr std::size_t kSignatureSectionSize = 1024;
constexpr std::size_t kKeySectionSize = 8192;
// The clock of an expired key: it is made, and signs, on this day; it expires a year later.
constexpr const char kPastTime[] = "20200101T000000";

// Gives standard output only when the tool exits with 0; otherwise the error holds the whole
// command line, the exit code and the tool's standard error.
Result<std::string> run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env_overrides = {},
                             const std::string& input = "") {
  auto run = run_child(argv, environment_with(env_overrides), input);
  if (!run) return Err(argv[0] + ": " + run.error());
  if (run->exit_code != 0) {
    std::string line;
    for (const auto& a : argv) line += a + " ";
    return Err(line + "failed (" + std::to_string(run->exit_code) + "): " + run->err);
  }
  return run->out;
}

// The inner block closes the stream before the mode is set. The explicit chmod makes the final
// mode independent of the umask and of a file that was there before.
Status write_file(const fs::path& file, std::string_view bytes, mode_t mode = 0644) {
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors still hidden by buffering; a file that could not be opened
    // fails here too.
    if (!out.flush()) return Err("cannot write " + file.string());
  }
  if (::chmod(file.c_str(), mode) != 0) return Err("chmod " + file.string() + ": " + std::strerror(errno));
  return {};
}

// The fields of gpg's colon listing lines that start with `record` ("sec", "ssb", "fpr").
std::vector<std::vector<std::string>> colon_records(const std::string& listing) {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    // Empty fields are kept so that positions stay fixed: "fpr:::::::::ABCD:" gives ten fields
    // with ABCD at index 9. Lines of every record type are returned, and callers choose by field
    // 0.
    for (std::string field; std::getline(parts, field, ':');) fields.push_back(field);
    if (!fields.empty()) records.push_back(std::move(fields));
  }
  return records;
}

}  // namespace

Result<std::unique_ptr<TestKey>> TestKey::make(const fs::path& home, TestKeyOptions options) {
  std::error_code ec;
  fs::create_directories(home, ec);
  // gpg complains about a home that other users can enter, hence 0700.
  if (ec || ::chmod(home.c_str(), 0700) != 0) return Err("cannot make the GnuPG home " + home.string());
  // The constructor is private, so make_unique cannot be used. From here on, each early return
  // destroys the key and so runs the agent clean-up, which needs home_ to be set.
  auto key = std::unique_ptr<TestKey>(new TestKey());
  key->home_ = home;
  // The faked clock has to be in place before the key is made, since creation and expiry times
  // come from it. With "1y", 365 days from 2020-01-01 in a leap year end on 2020-12-31.
  if (options.state == TestKeyState::Expired) {
    // Every gpg run of this home, debsigs' too, reads its clock from here.
    if (Status done = write_file(home / "gpg.conf", std::string("faked-system-time ") + kPastTime + "\n"); !done) {
      return Err(done.error());
    }
  }
  const std::string expiry = options.state == TestKeyState::Expired ? "1y" : "never";
  // Loopback mode takes the passphrase from the arguments, so gpg opens no prompt that would stall
  // the test.
  const std::vector<std::string> batch = {"--batch", "--pinentry-mode", "loopback", "--passphrase", ""};
  auto args = batch;
  args.insert(args.end(),
              {"--quick-gen-key", options.user_id, "ed25519", options.signing_subkey ? "cert" : "sign", expiry});
  if (auto made = key->gpg(args); !made) return Err(made.error());

  auto listing = key->gpg({"--batch", "--with-colons", "--list-secret-keys"});
  if (!listing) return Err(listing.error());
  for (const auto& r : colon_records(*listing)) {
    // Each key and subkey has its own fpr record, and the primary's comes first, so only the first
    // one is kept.
    if (r[0] == "fpr" && r.size() > 9 && key->fingerprint_.empty()) key->fingerprint_ = r[9];
    if (r[0] == "sec" && r.size() > 4) key->signing_key_id_ = r[4];
  }
  if (key->fingerprint_.empty()) return Err(std::string("gpg made no key"));
  if (options.signing_subkey) {
    args = batch;
    args.insert(args.end(), {"--quick-add-key", key->fingerprint_, "ed25519", "sign", expiry});
    if (auto added = key->gpg(args); !added) return Err(added.error());
    // The subkey's id is known only after it was added, so the keys are listed again. Its ssb
    // record replaces the signing id, while fingerprint_ goes on naming the primary key.
    listing = key->gpg({"--batch", "--with-colons", "--list-secret-keys"});
    if (!listing) return Err(listing.error());
    for (const auto& r : colon_records(*listing)) {
      if (r[0] == "ssb" && r.size() > 4) key->signing_key_id_ = r[4];
    }
  }
  return key;
}

TestKey::~TestKey() {
  (void)run_child({"/usr/bin/gpgconf", "--kill", "all"}, environment_with({"GNUPGHOME=" + home_.string()}));
}

// The input goes to gpg's standard input: the data to sign, or a certificate to import.
Result<std::string> TestKey::gpg(const std::vector<std::string>& args, const std::string& input) const {
  std::vector<std::string> argv = {"/usr/bin/gpg", "--homedir", home_.string(), "--quiet"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_tool(argv, {"GNUPGHOME=" + home_.string()}, input);
}

Result<std::string> TestKey::public_key() const { return gpg({"--batch", "--export", fingerprint_}); }

Result<std::string> TestKey::sign_detached(std::string_view data, bool armored, bool text_mode) const {
  std::vector<std::string> args = {"--batch", "--pinentry-mode", "loopback",   "--passphrase",
                                   "",        "--local-user",    fingerprint_, "--detach-sign"};
  if (armored) args.push_back("--armor");
  if (text_mode) args.push_back("--textmode");
  // No output file is named, so gpg writes the signature to standard output and it comes back as
  // the result.
  return gpg(args, std::string(data));
}

Status TestKey::revoke() {
  std::string certificate = read_file_text(home_ / "openpgp-revocs.d" / (fingerprint_ + ".rev"));
  // gpg guards the stored certificate with a colon before its armor line.
  const auto guarded = certificate.find(":-----BEGIN");
  if (guarded == std::string::npos) return Err(std::string("no revocation certificate for ") + fingerprint_);
  // Dropping one character turns ":-----BEGIN" into "-----BEGIN", which gpg accepts as an armor
  // header. Only the copy in memory changes, not the stored certificate.
  certificate.erase(guarded, 1);
  if (auto imported = gpg({"--batch", "--import"}, certificate); !imported) return Err(imported.error());
  return {};
}

Status write_keyring(const fs::path& file, const std::vector<const TestKey*>& keys) {
  std::string bytes;
  // Binary exports can simply be joined, because a keyring is a plain sequence of packets; armored
  // ones could not. A failed export returns before the file is touched, and an empty list writes
  // an empty file.
  for (const TestKey* key : keys) {
    auto exported = key->public_key();
    if (!exported) return Err(exported.error());
    bytes += *exported;
  }
  return write_file(file, bytes);
}

Result<fs::path> build_deb(const fs::path& dir, const DebOptions& options) {
  // The unpacked tree stays in dir beside the package. Its name leaves out the version, so
  // building another version of the same package reuses it.
  const fs::path root = dir / (options.package + "-root");
  std::error_code ec;
  fs::create_directories(root / "DEBIAN", ec);
  fs::create_directories(root / "usr/share/doc" / options.package, ec);
  if (ec) return Err("cannot make " + root.string());
  const std::string control = "Package: " + options.package + "\nVersion: " + options.version +
                              "\nArchitecture: all\nMaintainer: Kevra Tests <tests@example.invalid>\n"
                              "Description: test package\n";
  if (Status done = write_file(root / "DEBIAN/control", control); !done) return Err(done.error());
  if (Status done = write_file(root / "usr/share/doc" / options.package / "payload", options.payload); !done) {
    return Err(done.error());
  }
  const fs::path deb = dir / (options.package + "_" + options.version + "_all.deb");
  // The tool records root as the owner without needing root rights. Fixing gzip keeps the member
  // names predictable, such as data.tar.gz.
  auto built = run_tool({"/usr/bin/dpkg-deb", "--root-owner-group", "-Zgzip", "--build", root.string(), deb.string()});
  if (!built) return Err(built.error());
  return deb;
}

Status sign_deb(const fs::path& deb, const TestKey& key) {
  // debsigs starts gpg by itself and finds the key through GNUPGHOME, so an expired key's faked
  // clock applies here as well.
  auto signed_deb = run_tool({"/usr/bin/debsigs", "--sign=origin", "--default-key=" + key.fingerprint(), deb.string()},
                             {"GNUPGHOME=" + key.home().string()});
  if (!signed_deb) return Err(signed_deb.error());
  return {};
}

Result<MemberPlace> find_ar_member(const fs::path& archive, std::string_view name_prefix) {
  const std::string bytes = read_file_text(archive);
  // An ar archive opens with 8 bytes of magic, and each member has a 60-byte header with the name
  // in bytes 0 to 15 and the decimal size at 48. A prefix is compared because names are padded;
  // the first match wins, so "control" finds "control.tar.gz".
  for (std::size_t at = 8; at + 60 <= bytes.size();) {
    const std::string name = bytes.substr(at, 16);
    const std::uint64_t size = std::stoull(bytes.substr(at + 48, 10));
    if (name.compare(0, name_prefix.size(), name_prefix) == 0) return MemberPlace{at + 60, size};
    // Contents are padded to an even length. A member at 8 with 5 bytes has its contents at 68 and
    // is followed by a header at 8 + 60 + 5 + 1 = 74.
    at += 60 + size + (size & 1);
  }
  return Err("no member " + std::string(name_prefix) + " in " + archive.string());
}

// Must match the suffix the probe program adds to its own path. The probe reads that path from
// /proc/self/exe, where links are resolved, so pass the real path and not a symbolic link.
fs::path probe_marker(const fs::path& appimage) { return appimage.string() + ".ran"; }

Result<fs::path> build_appimage(const fs::path& file) {
  const fs::path dir = file.parent_path();
  const fs::path sig_zeros = dir / ".sha256_sig.zeros";
  const fs::path key_zeros = dir / ".sig_key.zeros";
  // objcopy takes a section's contents from a file, so the zeros are written out first.
  if (Status done = write_file(sig_zeros, std::string(kSignatureSectionSize, '\0')); !done) return Err(done.error());
  if (Status done = write_file(key_zeros, std::string(kKeySectionSize, '\0')); !done) return Err(done.error());
  auto copied =
      run_tool({"/usr/bin/objcopy", "--add-section", ".sha256_sig=" + sig_zeros.string(), "--set-section-flags",
                ".sha256_sig=noload,readonly", "--add-section", ".sig_key=" + key_zeros.string(), "--set-section-flags",
                ".sig_key=noload,readonly", KEVRA_TEST_APPIMAGE_PROBE, file.string()});
  // The helper files are removed before the result is looked at, so a failed objcopy leaves none
  // behind.
  std::error_code ignored;
  fs::remove(sig_zeros, ignored);
  fs::remove(key_zeros, ignored);
  if (!copied) return Err(copied.error());
  if (::chmod(file.c_str(), 0755) != 0) return Err("chmod " + file.string());
  return file;
}

Result<MemberPlace> find_elf_section(const fs::path& file, std::string_view name) {
  // Wide output keeps each section on one line, which the loop relies on.
  auto listing = run_tool({"/usr/bin/readelf", "-W", "-S", file.string()});
  if (!listing) return Err(listing.error());
  std::istringstream lines(*listing);
  for (std::string line; std::getline(lines, line);) {
    const auto close = line.find("] ");
    if (line.find('[') == std::string::npos || close == std::string::npos) continue;
    // Reading starts after "] " because small indexes are padded, as in "[ 5]", and would shift
    // the fields. From ".text PROGBITS 0000000000401000 001000 0001f5" come offset 4096 and size
    // 501, both read as hex.
    std::istringstream fields(line.substr(close + 2));
    std::string section, type, address, offset, size;
    if (!(fields >> section >> type >> address >> offset >> size) || section != name) continue;
    return MemberPlace{std::stoull(offset, nullptr, 16), std::stoull(size, nullptr, 16)};
  }
  return Err("no section " + std::string(name) + " in " + file.string());
}

Status sign_appimage(const fs::path& file, const TestKey& signer, const TestKey* embedded, bool text_mode) {
  auto sig_place = find_elf_section(file, ".sha256_sig");
  if (!sig_place) return Err(sig_place.error());
  auto key_place = find_elf_section(file, ".sig_key");
  if (!key_place) return Err(key_place.error());
  // The digest must be taken while both sections are still zero, so the writes come last. Signing
  // the same file again would hash the first signature along with it; start from a fresh
  // build_appimage result.
  auto sum = run_tool({"/usr/bin/sha256sum", file.string()});
  if (!sum) return Err(sum.error());
  // sha256sum prints the digest before the file name; 32 bytes make 64 hex digits. The signature
  // covers that text without a newline.
  const std::string digest = sum->substr(0, 64);
  auto signature = signer.sign_detached(digest, true, text_mode);
  if (!signature) return Err(signature.error());
  // Passing another key as embedded gives a file whose enclosed key did not make its signature.
  auto key = (embedded ? embedded : &signer)
                 ->gpg({"--batch", "--armor", "--export", (embedded ? embedded : &signer)->fingerprint()});
  if (!key) return Err(key.error());
  // At least one zero byte must remain after the text, so 1023 bytes fit into the 1024-byte
  // section. Both sizes are checked before either write, so a refusal leaves the file unchanged.
  if (signature->size() >= sig_place->size || key->size() >= key_place->size) {
    return Err(std::string("signature or key does not fit its section"));
  }
  if (Status done = write_bytes_at(file, sig_place->offset, *signature); !done) return done;
  return write_bytes_at(file, key_place->offset, *key);
}

Status write_bytes_at(const fs::path& file, std::uint64_t offset, std::string_view bytes) {
  // Opened without O_CREAT or O_TRUNC: the file must exist, and bytes outside the written range
  // stay as they were. A range reaching past the end makes the file longer.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Err("open " + file.string() + ": " + std::strerror(errno));
  const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  ::close(fd);
  if (n != static_cast<ssize_t>(bytes.size())) return Err("cannot write into " + file.string());
  return {};
}

Status flip_byte(const fs::path& file, std::uint64_t offset) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Err("open " + file.string() + ": " + std::strerror(errno));
  unsigned char byte = 0;
  // An offset at or past the end reads nothing, and then nothing is written either.
  bool ok = ::pread(fd, &byte, 1, static_cast<off_t>(offset)) == 1;
  // 0x41 becomes 0x40, and a second call restores it.
  byte ^= 1;
  ok = ok && ::pwrite(fd, &byte, 1, static_cast<off_t>(offset)) == 1;
  ::close(fd);
  if (!ok) return Err("cannot change byte " + std::to_string(offset) + " of " + file.string());
  return {};
}

Result<fs::path> bind_trusted_keyring_folder(const fs::path& dir, const fs::path& trusted) {
  const fs::path target = trusted.empty() ? fs::path(build_config::kInstallerKeyring) : trusted;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || ::chown(dir.c_str(), 0, 0) != 0 || ::chmod(dir.c_str(), 0755) != 0) {
    return Err("cannot make " + dir.string());
  }
  // The folder is bound, not the file, so a test can create, replace or remove the keyring later.
  // The mount point must already exist, and its own contents are hidden while the mount lasts.
  if (::mount(dir.c_str(), target.parent_path().c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return Err("bind " + dir.string() + " over " + target.parent_path().string() + ": " + std::strerror(errno));
  }
  // With dir "/tmp/k" and trusted "/a/b/keys.gpg" this gives "/tmp/k/keys.gpg", which is the same
  // file as the one now seen at the trusted path.
  return dir / target.filename();
}

Result<std::vector<std::string>> write_debsig_policy(const fs::path& dir, const TestKey& key, const fs::path& keyring) {
  // debsig-verify looks up both folders by the id of the key that signed, so a key with a signing
  // subkey needs the subkey's id here.
  const std::string& id = key.signing_key_id();
  const fs::path policies = dir / "policies";
  const fs::path keyrings = dir / "keyrings";
  std::error_code ec;
  fs::create_directories(policies / id, ec);
  fs::create_directories(keyrings / id, ec);
  if (ec) return Err("cannot make " + dir.string());
  // One rule serves twice: under Selection it decides whether the policy applies, under
  // Verification whether the signature passes. File is a name inside keyrings/<id>, so it must
  // match the copy made below.
  const std::string rule = "<Required Type=\"origin\" File=\"trusted.gpg\" id=\"" + id + "\"/>";
  const std::string policy =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE Policy SYSTEM \"https://www.debian.org/debsig/1.0/policy.dtd\">\n"
      "<Policy xmlns=\"https://www.debian.org/debsig/1.0/\">\n"
      "  <Origin Name=\"Kevra tests\" id=\"" +
      id +
      "\" Description=\"Kevra test key\"/>\n"
      "  <Selection>" +
      rule +
      "</Selection>\n"
      "  <Verification MinOptional=\"0\">" +
      rule +
      "</Verification>\n"
      "</Policy>\n";
  if (Status done = write_file(policies / id / "kevra.pol", policy); !done) return Err(done.error());
  // This is a copy, so later changes to the given keyring do not reach the policy tree.
  // Overwriting lets the tree be written again for the same key.
  fs::copy_file(keyring, keyrings / id / "trusted.gpg", fs::copy_options::overwrite_existing, ec);
  if (ec) return Err("cannot copy " + keyring.string());
  return std::vector<std::string>{"--policies-dir", policies.string(), "--keyrings-dir", keyrings.string()};
}

}  // namespace kevra::test
