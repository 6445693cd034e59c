// Whole files as text for test helpers: logs, certificates, the system files they extend.
#pragma once

#include <filesystem>
#include <string>

namespace kevra::test {

// The file's bytes; empty when it is missing or unreadable (a log not written yet reads as empty).
std::string read_file_text(const std::filesystem::path& path);

}  // namespace kevra::test
