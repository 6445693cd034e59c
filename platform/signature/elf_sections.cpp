/*
 * Reads an ELF section table in two passes: first the raw entries, then their names, because the
 * name table is itself one of the sections. The identification bytes pick a field layout and a
 * byte order, and the later reads of fields go through these two, so one path serves both classes.
 * Counts and offsets from the file are checked against its length before they size a buffer or
 * index a vector.
 */
#include "platform/signature/elf_sections.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kevra::signature {
namespace {

constexpr std::uint16_t kSectionIndexEscape = 0xffff;  // SHN_XINDEX: the real value is in section 0
constexpr std::size_t kIdentSize = 16;

// Field reader for one byte order.
struct Decoder {
  bool big_endian = false;

  std::uint64_t get(const unsigned char* p, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Takes the most significant byte first. The bytes 12 34 (hex) give 0x1234 in big-endian
      // order and 0x3412 in little-endian order.
      const std::size_t index = big_endian ? i : width - 1 - i;
      value = (value << 8) | p[index];
    }
    return value;
  }
};

// The offsets and widths of the fields this reader needs, for one class.
struct Layout {
  // Positions count from the start of the header or of the entry. `word` is the width of the
  // offset and size fields, which differs by class; the name, type and link fields are 4 bytes in
  // both.
  std::size_t header_size, shoff_at, word, shentsize_at, shnum_at, shstrndx_at;
  std::size_t entry_size, name_at, type_at, offset_at, size_at, link_at;
};
constexpr Layout kElf32{52, 32, 4, 46, 48, 50, 40, 0, 4, 16, 20, 24};
constexpr Layout kElf64{64, 40, 8, 58, 60, 62, 64, 0, 4, 24, 32, 40};

struct RawSection {
  std::uint32_t name = 0, type = 0, link = 0;
  std::uint64_t offset = 0, size = 0;
};

}  // namespace

Result<std::vector<ElfSection>> read_elf_sections(int fd, std::uint64_t length) {
  unsigned char header[64] = {};
  if (length < kIdentSize) return Err(std::string("not an ELF file"));
  if (Status read = read_exact_at(fd, 0, header, kIdentSize); !read) return Err(read.error());
  // The literal is split because "E" is a hexadecimal digit and would otherwise be taken into the
  // \x escape.
  if (std::memcmp(header,
                  "\x7f"
                  "ELF",
                  4) != 0)
    return Err(std::string("not an ELF file"));
  if (header[4] != 1 && header[4] != 2) return Err(std::string("bad ELF class"));
  if (header[5] != 1 && header[5] != 2) return Err(std::string("bad ELF byte order"));
  const Layout& l = header[4] == 1 ? kElf32 : kElf64;
  const Decoder d{header[5] == 2};
  // The class decides the header's size, so the whole header is read only now. A file of 50 bytes
  // gets this far and fails here.
  if (length < l.header_size) return Err(std::string("truncated ELF header"));
  if (Status read = read_exact_at(fd, 0, header, l.header_size); !read) return Err(read.error());

  const std::uint64_t shoff = d.get(header + l.shoff_at, l.word);
  const std::uint64_t shentsize = d.get(header + l.shentsize_at, 2);
  std::uint64_t shnum = d.get(header + l.shnum_at, 2);
  std::uint64_t shstrndx = d.get(header + l.shstrndx_at, 2);
  if (shoff == 0) return Err(std::string("no ELF section table"));
  if (shentsize != l.entry_size) return Err(std::string("bad ELF section entry size"));

  auto read_entry = [&](std::uint64_t index) -> Result<RawSection> {
    unsigned char entry[64] = {};
    const FileRange where{shoff + index * l.entry_size, l.entry_size};
    // An `shoff` near the top of the 64-bit range could make the sum above wrap to a small offset;
    // the first test refuses it.
    if (shoff > length || !range_within(where, length)) return Err(std::string("ELF section table outside the file"));
    if (Status read = read_exact_at(fd, where.offset, entry, l.entry_size); !read) return Err(read.error());
    RawSection s;
    s.name = static_cast<std::uint32_t>(d.get(entry + l.name_at, 4));
    s.type = static_cast<std::uint32_t>(d.get(entry + l.type_at, 4));
    s.offset = d.get(entry + l.offset_at, l.word);
    s.size = d.get(entry + l.size_at, l.word);
    s.link = static_cast<std::uint32_t>(d.get(entry + l.link_at, 4));
    return s;
  };

  // Counts too large for the header live in section 0.
  if (shnum == 0 || shstrndx == kSectionIndexEscape) {
    auto first = read_entry(0);
    if (!first) return Err(first.error());
    // Section 0's size field then holds the number of sections, up to 64 bits wide, so the count
    // is still unchecked here.
    if (shnum == 0) shnum = first->size;
    if (shstrndx == kSectionIndexEscape) shstrndx = first->link;
  }
  if (shnum == 0) return Err(std::string("no ELF section table"));
  // Dividing avoids the overflow that count times entry size could have. With 1000 bytes after
  // `shoff` and 64-byte entries, 15 sections fit and 16 are refused. The min keeps the subtraction
  // from wrapping when `shoff` lies past the end. This also bounds the reserve below.
  if (shnum > (length - std::min(shoff, length)) / l.entry_size) {
    return Err(std::string("ELF section table outside the file"));
  }
  if (shstrndx >= shnum) return Err(std::string("bad ELF section name table index"));

  std::vector<RawSection> raw;
  raw.reserve(static_cast<std::size_t>(shnum));
  for (std::uint64_t i = 0; i < shnum; ++i) {
    auto entry = read_entry(i);
    if (!entry) return Err(entry.error());
    // A section of no bits may carry any offset and size, since neither describes bytes in the
    // file.
    if (entry->type != kElfSectionNoBits && !range_within(FileRange{entry->offset, entry->size}, length)) {
      return Err(std::string("ELF section outside the file"));
    }
    raw.push_back(*entry);
  }

  const RawSection& names_section = raw[static_cast<std::size_t>(shstrndx)];
  if (names_section.type == kElfSectionNoBits) return Err(std::string("bad ELF section name table"));
  auto names = read_range(fd, FileRange{names_section.offset, names_section.size});
  if (!names) return Err(names.error());

  std::vector<ElfSection> sections;
  sections.reserve(raw.size());
  for (const RawSection& s : raw) {
    // A name is an offset into the table, ended by a zero byte. In "\0.text\0.data\0" the offset 7
    // finds its end at 12 and gives ".data". Without this test and the next, a name could start or
    // run outside the table.
    if (s.name >= names->size()) return Err(std::string("bad ELF section name"));
    const std::size_t end = names->find('\0', s.name);
    if (end == std::string::npos) return Err(std::string("bad ELF section name"));
    const bool no_bits = s.type == kElfSectionNoBits;
    sections.push_back(ElfSection{names->substr(s.name, end - s.name), s.type,
                                  FileRange{no_bits ? 0 : s.offset, no_bits ? 0 : s.size}});
  }
  return sections;
}

}  // namespace kevra::signature
