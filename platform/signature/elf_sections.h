// The named sections of an ELF file (32 or 64 bits, either byte order), read from an open file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/signature/file_range.h"

namespace kevra::signature {

inline constexpr std::uint32_t kElfSectionNoBits = 8;  // SHT_NOBITS: occupies no bytes of the file

struct ElfSection {
  std::string name;
  std::uint32_t type = 0;
  FileRange data;  // where its bytes lie in the file (size 0 for a section of no bits)
};

// Reads the section header table of the ELF file in `fd`, `length` bytes long, with every section's
// name. Only a well-formed table passes: the identification bytes, a header and entry size that fit
// the class, the table, the section-name table and every section's bytes inside the file, and names
// that end inside the name table. Fails with a short reason.
Result<std::vector<ElfSection>> read_elf_sections(int fd, std::uint64_t length);

}  // namespace kevra::signature
