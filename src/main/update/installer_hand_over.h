// The name a checked installer is handed over by. A package tool reads the file by its path after
// the shell has let go of it, so the path it gets must keep naming the very file that was checked,
// whatever a page does to its download afterwards.
#pragma once

#include <string>

#include "platform/base/result.h"

namespace kevra::main {

// Links the checked file open at `fd` under its own file name into a new private folder beside
// `path` (".handover-XXXXXX": a leading dot, so no installer name a page gives can be it), makes the
// file read-only, and gives the new path. A later begin makes a new file under the download's name
// and a chunk refuses a file with more than one link, so the linked file is never written again.
// Fails with the system's error text, or "the installer file changed after its check" when only the
// name could be linked and it no longer names the checked file.
Result<std::string, std::string> hand_over_checked_installer(int fd, const std::string& path);

}  // namespace kevra::main
