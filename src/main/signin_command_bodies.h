// The sign-in commands as the command table runs them: the bodies of src/signin with this program's
// trusted-caller rule.
#pragma once

#include "platform/shell/invoke.h"

namespace kevra::main {

void signin_state_body(shell::InvokeCall& call);
void signin_mint_body(shell::InvokeCall& call);
void signin_share_body(shell::InvokeCall& call);
void signin_forget_body(shell::InvokeCall& call);
void signin_forget_here_body(shell::InvokeCall& call);

}  // namespace kevra::main
