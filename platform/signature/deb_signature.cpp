/*
 * Checks a Debian package by listing its ar members, insisting on one fixed layout and handing the
 * signature member to the OpenPGP verifier. The signature is read into memory, while the signed
 * members are passed as file ranges for the verifier to read itself.
 */
#include <string>
#include <vector>

#include "platform/signature/ar_archive.h"
#include "platform/signature/installer_signature_formats.h"
#include "platform/signature/openpgp_verifier.h"

namespace kevra::signature {
namespace {

constexpr std::string_view kSignatureMember = "_gpgorigin";

// "control.tar" or "data.tar", bare or with a compression ending.
bool is_tar_member(std::string_view name, std::string_view stem) {
  if (name.substr(0, stem.size()) != stem) return false;
  const std::string_view rest = name.substr(stem.size());
  // "control.tar.xz" leaves ".xz" and passes; "control.tar." and "control.tarx" do not.
  return rest.empty() || (rest.size() > 1 && rest.front() == '.');
}

}  // namespace

Status check_deb_signature(int fd, std::uint64_t length, std::string_view keyring) {
  auto members = read_ar_members(fd, length);
  if (!members) return Err("malformed package: " + members.error());
  std::size_t signatures = 0;
  for (const ArMember& m : *members) {
    if (m.name.rfind("_gpg", 0) == 0) ++signatures;
  }
  // Counted before the layout is checked, so an unsigned package of three members is reported as
  // "no signature" and not as malformed.
  if (signatures == 0) return Err(std::string("no signature"));
  if (signatures > 1) return Err(std::string("more than one signature"));
  const auto& m = *members;
  if (m.size() != 4 || m[0].name != "debian-binary" || !is_tar_member(m[1].name, "control.tar") ||
      !is_tar_member(m[2].name, "data.tar") || m[3].name != kSignatureMember) {
    return Err(std::string("malformed package: unexpected members"));
  }
  auto signature = read_range(fd, m[3].data);
  if (!signature) return Err("cannot read the installer: " + signature.error());
  // The order of the ranges is part of what was signed. They hold contents only, without ar
  // headers or padding.
  return verify_detached_signature(keyring, *signature, SignedBytes{fd, {m[0].data, m[1].data, m[2].data}, {}});
}

}  // namespace kevra::signature
