// Holding the update slot's lock. A holder that leaves by an exception may have left the download
// half changed, so the slot is marked poisoned and every later update command refuses it.
#pragma once

#include <exception>
#include <mutex>
#include <optional>

#include "src/main/update/update_slot.h"

namespace kevra::main {

class UpdateSlotLock {
 public:
  explicit UpdateSlotLock(UpdateSlot& slot)
      : slot_(slot), guard_(slot.lock), exceptions_on_entry_(std::uncaught_exceptions()) {}
  ~UpdateSlotLock() {
    if (std::uncaught_exceptions() > exceptions_on_entry_) slot_.poisoned = true;
  }
  UpdateSlotLock(const UpdateSlotLock&) = delete;
  UpdateSlotLock& operator=(const UpdateSlotLock&) = delete;

  bool poisoned() const { return slot_.poisoned; }
  std::optional<UpdateDownload>& download() { return slot_.download; }

 private:
  UpdateSlot& slot_;
  std::lock_guard<std::mutex> guard_;
  int exceptions_on_entry_;
};

inline constexpr const char* kStatePoisoned = "state poisoned";
inline constexpr const char* kNoDownload = "no download in progress";

}  // namespace kevra::main
