#pragma once

#include "platform/shell/invoke.h"

namespace kevra::main {

// kevra_update_begin (`filename`, optional `total`): creates the empty installer file in the download
// folder, starts a new download in the slot and answers the file's path.
void kevra_update_begin(shell::InvokeCall& call);

}  // namespace kevra::main
