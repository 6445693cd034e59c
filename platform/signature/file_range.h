// Reading parts of an open file by offset, with pread: the descriptor's own offset is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/result.h"

namespace kevra::signature {

// `size` bytes of a file starting at `offset`.
struct FileRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;

  std::uint64_t end() const { return offset + size; }
};

// The file's length (fstat).
Result<std::uint64_t> file_length(int fd);

// Fills `out` with exactly `size` bytes from `offset`; a file that ends first is an error
// ("unexpected end of file"), as is any read error (the system's text).
Status read_exact_at(int fd, std::uint64_t offset, void* out, std::size_t size);

// The bytes of `range`, read whole.
Result<std::string> read_range(int fd, FileRange range);

// True when `range` lies inside a file of `length` bytes (no overflow).
inline bool range_within(FileRange range, std::uint64_t length) {
  return range.offset <= length && range.size <= length - range.offset;
}

}  // namespace kevra::signature
