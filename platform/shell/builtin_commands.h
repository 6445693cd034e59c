// The shell's own answers to built-in commands: the application-information reads. Other built-in
// names that the grants admit have no handler and answer "Command {} not found".
#pragma once

#include "platform/shell/invoke.h"

namespace kevra::shell {

struct AppContext;

// Answers `call` and gives true when it names one of the reads below; false leaves it alone.
//   shell_app_name        the package name
//   shell_app_version     the application's version text
//   shell_app_identifier  the application's identifier
bool answer_builtin_command(InvokeCall& call, const AppContext& context);

}  // namespace kevra::shell
