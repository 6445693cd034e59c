/*
 * Checks the OpenPGP signature embedded in an AppImage against a keyring. The ELF sections give
 * the places of the signature and key, the file is hashed with both read as zeros, and the
 * signature is verified over the hexadecimal text of that digest, not over the file's bytes.
 */
#include <glib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/signature/elf_sections.h"
#include "platform/signature/installer_signature_formats.h"
#include "platform/signature/openpgp_verifier.h"

namespace kevra::signature {
namespace {

// Bounds the memory used, whatever the file's length.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

struct ChecksumDeleter {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};

// The lower-case hexadecimal SHA-256 of the file with `holes` read as zero bytes.
Result<std::string> sha256_with_holes(int fd, std::uint64_t length, const std::vector<FileRange>& holes) {
  std::unique_ptr<GChecksum, ChecksumDeleter> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  std::vector<unsigned char> block(kBlockSize);
  for (std::uint64_t offset = 0; offset < length;) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, length - offset));
    if (Status read = read_exact_at(fd, offset, block.data(), size); !read) return Err(read.error());
    for (const FileRange& hole : holes) {
      // Clips the hole to this block, as it may span two: a hole from 1048570 to 1048590 zeroes
      // the last 6 bytes of the first block and the first 14 of the second.
      const std::uint64_t from = std::max(hole.offset, offset);
      const std::uint64_t to = std::min(hole.end(), offset + size);
      if (from < to) std::fill(block.begin() + (from - offset), block.begin() + (to - offset), 0);
    }
    g_checksum_update(checksum.get(), block.data(), size);
    offset += size;
  }
  // The text belongs to the checksum, so it is copied before the checksum is freed.
  return std::string(g_checksum_get_string(checksum.get()));
}

}  // namespace

Status check_appimage_signature(int fd, std::uint64_t length, std::string_view keyring) {
  auto sections = read_elf_sections(fd, length);
  if (!sections) return Err("malformed AppImage: " + sections.error());
  // Points into `sections`, which must stay unchanged while this is used.
  const ElfSection* signature_section = nullptr;
  std::vector<FileRange> holes;
  std::size_t signatures = 0, keys = 0;
  for (const ElfSection& s : *sections) {
    if (s.name == ".sha256_sig") {
      ++signatures;
      signature_section = &s;
      holes.push_back(s.data);
    } else if (s.name == ".sig_key") {
      // The embedded key is only blanked for the digest; verification is given `keyring` instead.
      // A file without this section is accepted.
      ++keys;
      holes.push_back(s.data);
    }
  }
  if (signatures == 0) return Err(std::string("no signature"));
  // With two, it would be unclear which one vouches for the file.
  if (signatures > 1) return Err(std::string("more than one signature"));
  if (keys > 1) return Err(std::string("malformed AppImage: more than one key section"));

  auto section_bytes = read_range(fd, signature_section->data);
  if (!section_bytes) return Err("cannot read the installer: " + section_bytes.error());
  // The signature is the section's text up to its first zero byte; the rest is padding.
  const std::string signature = section_bytes->substr(0, section_bytes->find('\0'));
  // A section that starts with a zero byte, such as one reserved but never filled, counts as
  // unsigned.
  if (signature.empty()) return Err(std::string("no signature"));

  auto digest = sha256_with_holes(fd, length, holes);
  if (!digest) return Err("cannot read the installer: " + digest.error());
  return verify_detached_signature(keyring, signature, SignedBytes{-1, {}, *digest});
}

}  // namespace kevra::signature
