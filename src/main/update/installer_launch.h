// How a checked installer is started, by its kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "src/main/update/installer_file_name.h"

namespace kevra::main {

// The program and its arguments. For an AppImage the program is the installer file itself.
struct InstallerLaunch {
  std::string program;
  std::vector<std::string> args;
  std::uint32_t creation_flags = 0;
};

// ".exe" and ".msi": "cmd" with "/C", "start", an empty window title, the path, "/S", "/UPDATE",
// "/R", without a console window. AppImage: the file. Otherwise (".deb"): "xdg-open" with the path.
InstallerLaunch installer_launch(InstallerKind kind, const std::string& path);

// Starts the installer whose checked file is open at `fd` and named by `path`, output discarded,
// without waiting; the process is reaped when it ends. An AppImage is made executable (0700) and run
// from `fd` itself, so the file that was checked is the file that runs. The others get a fresh name
// of the checked file itself (hand_over_checked_installer), never the download's own name, which a
// page may fill again.
// Fails with "Failed to start installer: " followed by the system's error text.
Status start_installer(InstallerKind kind, int fd, const std::string& path);

}  // namespace kevra::main
