// What the update commands take from the shell besides their keyed arguments: the application
// handle and the registered UpdateSlot (the parameter `slot`).
#pragma once

#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/shell/app.h"
#include "platform/shell/invoke.h"
#include "src/main/update/update_slot.h"

namespace kevra::main {

// The call's application handle, valid while the call lives.
Result<const shell::AppHandle*, std::string> update_app_handle(const shell::InvokeCall& call);

// The registered slot; fails, naming the parameter and the command, when none was registered.
Result<std::shared_ptr<UpdateSlot>, std::string> lookup_update_slot(const shell::InvokeCall& call);

// A path as the page gets it: text, with U+FFFD for each part that is not valid UTF-8.
std::string path_text(const std::string& path);

}  // namespace kevra::main
