#include "src/main/update/update_call_state.h"

#include "platform/url/utf8.h"

namespace kevra::main {

Result<const shell::AppHandle*, std::string> update_app_handle(const shell::InvokeCall& call) {
  if (!call.app) return Err("command " + call.command + " has no application handle");
  return &*call.app;
}

Result<std::shared_ptr<UpdateSlot>, std::string> lookup_update_slot(const shell::InvokeCall& call) {
  std::shared_ptr<UpdateSlot> slot = call.app ? call.app->state<UpdateSlot>() : nullptr;
  if (!slot) return Err("state `slot` of command `" + call.command + "` was never registered");
  return slot;
}

std::string path_text(const std::string& path) {
  std::string repaired;
  return url::repair_utf8(path, repaired) ? repaired : path;
}

}  // namespace kevra::main
