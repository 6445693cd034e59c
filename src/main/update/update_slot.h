// The installer download in progress, shared by the update commands.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace kevra::main {

struct UpdateDownload {
  std::string path;            // the installer file being written
  std::uint64_t total = 0;     // announced size, 0 when none was announced
  std::uint64_t received = 0;  // bytes appended so far
};

// One lock around the optional download. `poisoned` is set by a holder that could not finish its
// change (the slot may then be half-updated); later holders see it and refuse the slot.
struct UpdateSlot {
  std::mutex lock;
  bool poisoned = false;
  std::optional<UpdateDownload> download;
};

}  // namespace kevra::main
