#include "src/main/update/update_progress.h"

#include <algorithm>
#include <cmath>

namespace kevra::main {

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double share = static_cast<double>(received) / static_cast<double>(total) * 100.0;
  return static_cast<std::int32_t>(std::min(std::round(share), 100.0));
}

std::string update_progress_json(const UpdateProgress& progress) {
  return "{\"received\":" + std::to_string(progress.received) + ",\"total\":" + std::to_string(progress.total) +
         ",\"percent\":" + std::to_string(progress.percent) + "}";
}

Status emit_update_progress(const shell::AppHandle& app, const UpdateProgress& progress) {
  return app.emit_json(kUpdateProgressEvent, update_progress_json(progress));
}

}  // namespace kevra::main
