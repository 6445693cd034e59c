#include "src/main/update/installer_file_name.h"

#include <array>
#include <utility>

namespace kevra::main {

namespace {

constexpr std::size_t kMaxNameBytes = 128;

bool kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_lowered(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (ascii_lower(tail[i]) != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> installer_file_name(std::string_view filename) {
  const std::size_t separator = filename.find_last_of("/\\");
  const std::string_view last = separator == std::string_view::npos ? filename : filename.substr(separator + 1);
  std::string name;
  name.reserve(last.size());
  for (char c : last) {
    if (kept(c)) name.push_back(c);
  }
  const std::size_t first = name.find_first_not_of('.');
  if (first == std::string::npos) return std::nullopt;
  name = name.substr(first, name.find_last_not_of('.') - first + 1);
  if (name.size() > kMaxNameBytes) return std::nullopt;
  return name;
}

std::optional<InstallerKind> installer_kind(std::string_view file_name) {
  static constexpr std::array<std::pair<std::string_view, InstallerKind>, 4> kEndings = {{
      {".exe", InstallerKind::Exe},
      {".msi", InstallerKind::Msi},
      {".appimage", InstallerKind::AppImage},
      {".deb", InstallerKind::Deb},
  }};
  for (const auto& [ending, kind] : kEndings) {
    if (ends_with_lowered(file_name, ending)) return kind;
  }
  return std::nullopt;
}

}  // namespace kevra::main
