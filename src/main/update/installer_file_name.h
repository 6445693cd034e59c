// The installer's file name as a page gives it, cleaned for the download folder, and its kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kevra::main {

// The last part of `filename` after "/" or "\", with only ASCII letters, digits, "-", "." and "_"
// kept (everything else dropped, not replaced) and the dots at both ends removed. None unless the
// result is 1 to 128 bytes long.
std::optional<std::string> installer_file_name(std::string_view filename);

// How an installer is started, by the ending of its file name in any letter case.
enum class InstallerKind { Exe, Msi, AppImage, Deb };
std::optional<InstallerKind> installer_kind(std::string_view file_name);

}  // namespace kevra::main
