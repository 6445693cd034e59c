// The download folder of installers and the files in it. The folder is "kevra-update" in the user's
// own cache directory ($XDG_CACHE_HOME, default ~/.cache), never the shared /tmp: another user must
// not be able to make it first, plant a link in it or replace an installer there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/os/file_descriptor.h"

namespace kevra::main {

// The cache directory: $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache, else the
// home directory of the user's account entry followed by .cache.
Result<std::string, std::string> cache_home();

// Creates the folder (mode 0700, with missing parents) when needed, checks it, and makes the file
// `name` in it anew (an existing one is removed first, never truncated or followed). Gives the file's full path. A
// folder that is a link, not a directory, not the user's own or writable by group or others is refused.
Result<std::string, std::string> create_download_file(std::string_view name);

// Appends all of `bytes` to the existing regular file at `path`, opened without following a link and
// closed again; its folder is checked again as above, and a file with more than one link is refused. Fails with the
// system's error text or the folder's refusal.
Status append_to_download(const std::string& path, const std::uint8_t* bytes, std::size_t size);

// The regular file at `path` opened for reading without following a link (its folder checked again),
// and its length.
struct OpenedDownload {
  os::FileDescriptor fd;
  std::uint64_t length = 0;
};
Result<OpenedDownload, std::string> open_download(const std::string& path);

}  // namespace kevra::main
