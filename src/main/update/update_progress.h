// The progress of an installer download, as the event "kevra://update-progress" carries it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/result.h"
#include "platform/shell/app.h"

namespace kevra::main {

inline constexpr const char* kUpdateProgressEvent = "kevra://update-progress";

struct UpdateProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  std::int32_t percent = -1;  // -1 when no total was announced
};

// -1 for a total of 0; else received / total * 100, rounded half away from zero, at most 100.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// Compact JSON with the keys in the order received, total, percent.
std::string update_progress_json(const UpdateProgress& progress);

// Emits the event to every page of the shell; gives the shell's result.
Status emit_update_progress(const shell::AppHandle& app, const UpdateProgress& progress);

}  // namespace kevra::main
