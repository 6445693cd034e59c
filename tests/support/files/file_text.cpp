/*
 * Reads a file whole, in binary mode, so line endings and null bytes stay unchanged.
 */
#include "tests/support/files/file_text.h"

#include <fstream>
#include <sstream>

namespace kevra::test {

std::string read_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kevra::test
