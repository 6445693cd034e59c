#pragma once

#include "platform/shell/invoke.h"

namespace kevra::main {

// kevra_update_install: checks that the download is complete and its signature trusted, starts the
// installer, answers its path and ends the shell 0.9 s later.
void kevra_update_install(shell::InvokeCall& call);

}  // namespace kevra::main
