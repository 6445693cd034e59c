#pragma once

#include "platform/shell/invoke.h"

namespace kevra::main {

// kevra_update_chunk (`data`, base64): appends the decoded bytes to the download's file, emits
// "kevra://update-progress" and answers the bytes received so far.
void kevra_update_chunk(shell::InvokeCall& call);

}  // namespace kevra::main
