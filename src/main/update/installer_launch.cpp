#include "src/main/update/installer_launch.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os/process.h"
#include "src/main/update/installer_hand_over.h"

namespace kevra::main {

namespace {

std::string start_failure(const std::string& why) { return "Failed to start installer: " + why; }

}  // namespace

InstallerLaunch installer_launch(InstallerKind kind, const std::string& path) {
  switch (kind) {
    case InstallerKind::Exe:
    case InstallerKind::Msi:
      // The empty argument is the window title "start" expects before the program, so the installer
      // gets the three switches as its own.
      return {"cmd", {"/C", "start", "", path, "/S", "/UPDATE", "/R"}, os::CREATE_NO_WINDOW};
    case InstallerKind::AppImage: return {path, {}, 0};
    case InstallerKind::Deb: break;
  }
  return {"xdg-open", {path}, 0};
}

Status start_installer(InstallerKind kind, int fd, const std::string& path) {
  Status started;
  if (kind == InstallerKind::AppImage) {
    if (::fchmod(fd, 0700) != 0) return Err(start_failure(os::system_error_text(errno)));
    const InstallerLaunch launch = installer_launch(kind, path);
    started = os::spawn_file_detached(fd, launch.program, launch.args, os::ChildOutput::OutputDiscarded);
  } else {
    auto handed = hand_over_checked_installer(fd, path);
    if (!handed) return Err(start_failure(handed.error()));
    const InstallerLaunch launch = installer_launch(kind, *handed);
    started = os::spawn_detached(launch.program, launch.args, os::ChildOutput::OutputDiscarded, launch.creation_flags);
  }
  if (!started) return Err(start_failure(started.error()));
  return {};
}

}  // namespace kevra::main
