// A fresh private directory for one test, removed with everything in it when the value is dropped.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace kevra::test {

class ScopedTempDir {
 public:
  // Made below `base` (the temporary directory by default) with a name starting with `prefix`;
  // path() is empty when it could not be made.
  explicit ScopedTempDir(const std::string& prefix = "kevra-test",
                         const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kevra::test
