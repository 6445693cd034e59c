// Reads arbitrary bytes as an ar archive and as an ELF file, the two containers the installer
// signature check takes apart, and checks that whatever they accept lies inside the file; and as
// OpenPGP signature packets, binary and armored.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/signature/ar_archive.h"
#include "platform/signature/elf_sections.h"
#include "platform/signature/openpgp_signature_packets.h"

namespace {

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

int bytes_as_file(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("signature-fuzz", MFD_CLOEXEC);
  require(fd >= 0, "memfd_create");
  require(::ftruncate(fd, 0) == 0, "ftruncate");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    require(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = bytes_as_file(data, size);
  if (auto members = kevra::signature::read_ar_members(fd, size)) {
    std::uint64_t previous_end = 8;
    for (const auto& m : *members) {
      require(kevra::signature::range_within(m.data, size), "ar member outside the file");
      require(m.data.offset >= previous_end + 60, "ar members overlap");
      require(!m.name.empty(), "empty ar member name");
      previous_end = m.data.end();
    }
  }
  if (auto sections = kevra::signature::read_elf_sections(fd, size)) {
    for (const auto& s : *sections) {
      require(kevra::signature::range_within(s.data, size), "ELF section outside the file");
    }
  }
  // A file that claims more than it holds must fail, not read past its end.
  (void)kevra::signature::read_ar_members(fd, size + 1000);
  (void)kevra::signature::read_elf_sections(fd, size + 1000);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kevra::signature::require_binary_document_signatures(text);
  (void)kevra::signature::require_binary_document_signatures("-----BEGIN PGP SIGNATURE-----\n\n" + std::string(text) +
                                                             "\n-----END PGP SIGNATURE-----\n");
  return 0;
}
