/*
 * Picks the check for an installer from its file name, loads the trusted keyring and passes both
 * on with the file's length. The public entry point supplies the built-in keyring path and shares
 * the rest with the variant that takes a path. Reasons travel up bare from the format checks, and
 * the common prefix is added in one place.
 */
#include <string>

#include "kevra/build_config.h"
#include "platform/signature/file_range.h"
#include "platform/signature/installer_signature.h"
#include "platform/signature/installer_signature_formats.h"
#include "platform/signature/installer_signature_internal.h"
#include "platform/signature/trusted_keyring.h"

namespace kevra::signature {
namespace {

constexpr std::string_view kFailure = "installer signature check failed: ";

enum class Kind { Deb, AppImage, Windows, Other };

// `ending` must be given in lower case, since only the name's letters are folded. Bytes outside A
// to Z are compared as they are.
bool ends_with_ascii_lower(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

// Only the last ending counts: "setup.DEB" is a Debian package, "setup.deb.exe" a Windows
// installer.
Kind kind_of(std::string_view name) {
  if (ends_with_ascii_lower(name, ".deb")) return Kind::Deb;
  if (ends_with_ascii_lower(name, ".appimage")) return Kind::AppImage;
  if (ends_with_ascii_lower(name, ".exe") || ends_with_ascii_lower(name, ".msi")) return Kind::Windows;
  return Kind::Other;
}

Status check(int fd, std::string_view file_name, const std::filesystem::path& keyring_path) {
  const Kind kind = kind_of(file_name);
  // Authenticode has no trust store on Linux: a Windows installer is never started here.
  if (kind == Kind::Windows) return Err(std::string("Windows installers cannot be checked on this system"));
  if (kind == Kind::Other) return Err(std::string("unsupported installer kind"));
  // Read after the kind is settled, so an unsupported file gets that reason even when the keyring
  // is missing.
  auto keyring = read_trusted_keyring(keyring_path);
  if (!keyring) return Err(keyring.error());
  // Taken once and used by the format checks as the bound for the ranges they find in the file.
  auto length = file_length(fd);
  if (!length) return Err("cannot read the installer: " + length.error());
  return kind == Kind::Deb ? check_deb_signature(fd, *length, *keyring)
                           : check_appimage_signature(fd, *length, *keyring);
}

}  // namespace

Status check_installer_signature_with_keyring(int fd, std::string_view file_name,
                                              const std::filesystem::path& keyring_path) {
  Status done = check(fd, file_name, keyring_path);
  // The inner reasons must stay without the prefix, or it would appear twice.
  if (!done) return Err(std::string(kFailure) + done.error());
  return done;
}

Status check_installer_signature(int fd, std::string_view file_name) {
  return check_installer_signature_with_keyring(fd, file_name, build_config::kInstallerKeyring);
}

}  // namespace kevra::signature
