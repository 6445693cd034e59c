/*
 * Walks an ar archive from its magic to the end of the file and gives back each member's name and
 * the place of its contents. Only headers and padding bytes are read; the contents stay on disk,
 * described as file ranges. A member's padded size is checked against the file's length before the
 * offset moves, so the walk goes forward by at least one header per member and ends exactly at the
 * length or with an error.
 */
#include "platform/signature/ar_archive.h"

#include <cstring>
#include <string_view>

namespace kevra::signature {
namespace {

constexpr std::string_view kMagic = "!<arch>\n";
constexpr std::size_t kHeaderSize = 60;

std::string_view trim_blanks(std::string_view field) {
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// A header's size field: decimal digits, then blanks only.
bool parse_size(std::string_view field, std::uint64_t& size) {
  field = trim_blanks(field);
  if (field.empty()) return false;
  size = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');  // ten digits cannot overflow
  }
  return true;
}

}  // namespace

Result<std::vector<ArMember>> read_ar_members(int fd, std::uint64_t length) {
  char magic[kMagic.size()];
  if (length < kMagic.size()) return Err(std::string("not an ar archive"));
  if (Status read = read_exact_at(fd, 0, magic, sizeof magic); !read) return Err(read.error());
  if (std::string_view(magic, sizeof magic) != kMagic) return Err(std::string("not an ar archive"));

  std::vector<ArMember> members;
  std::uint64_t offset = kMagic.size();
  // An archive that is the magic alone passes and gives an empty list.
  while (offset < length) {
    if (length - offset < kHeaderSize) return Err(std::string("truncated archive"));
    char header[kHeaderSize];
    if (Status read = read_exact_at(fd, offset, header, sizeof header); !read) return Err(read.error());
    const std::string_view h(header, sizeof header);
    if (h.substr(58, 2) != "`\n") return Err(std::string("bad archive member header"));
    std::uint64_t size = 0;
    if (!parse_size(h.substr(48, 10), size)) return Err(std::string("bad archive member size"));
    std::string_view name = trim_blanks(h.substr(0, 16));
    // "debian-binary/" becomes "debian-binary". A lone "/" keeps its slash and "//" loses just
    // one, so the next test refuses both.
    if (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
    if (name.empty() || name.find('/') != std::string_view::npos) {
      return Err(std::string("bad archive member name"));
    }
    const FileRange data{offset + kHeaderSize, size};
    // Members start at even offsets: contents of 5 bytes take 6 in the file, contents of 6 take 6.
    // The padded size goes into the range check, so the padding byte is known to lie inside the
    // file before it is read.
    const std::uint64_t padded = size + (size & 1);
    if (!range_within(FileRange{data.offset, padded}, length)) return Err(std::string("truncated archive"));
    if (size & 1) {
      char pad = 0;
      if (Status read = read_exact_at(fd, data.end(), &pad, 1); !read) return Err(read.error());
      if (pad != '\n') return Err(std::string("bad archive padding"));
    }
    members.push_back(ArMember{std::string(name), data});
    offset = data.offset + padded;
  }
  return members;
}

}  // namespace kevra::signature
