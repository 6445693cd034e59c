// The members of a Unix "ar" archive (the container of a Debian package), read from an open file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/signature/file_range.h"

namespace kevra::signature {

struct ArMember {
  std::string name;  // without the padding blanks and without a GNU-style trailing "/"
  FileRange data;    // where the member's contents lie in the file
};

// Reads the member headers of the archive in `fd`, `length` bytes long. Only a well-formed archive
// passes: the "!<arch>\n" magic, headers whose sizes are decimal digits and whose terminators are
// right, every member (and its padding byte after an odd size) inside the file, and nothing after the
// last member. Fails with a short reason.
Result<std::vector<ArMember>> read_ar_members(int fd, std::uint64_t length);

}  // namespace kevra::signature
