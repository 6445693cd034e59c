#include "src/main/signin_command_bodies.h"

#include "src/main/trusted_caller.h"
#include "src/signin/signin_commands.h"

namespace kevra::main {

void signin_state_body(shell::InvokeCall& call) { signin::kevra_signin_state(call, is_trusted_caller); }
void signin_mint_body(shell::InvokeCall& call) { signin::kevra_signin_mint(call, is_trusted_caller); }
void signin_share_body(shell::InvokeCall& call) { signin::kevra_signin_share(call, is_trusted_caller); }
void signin_forget_body(shell::InvokeCall& call) { signin::kevra_signin_forget(call, is_trusted_caller); }
void signin_forget_here_body(shell::InvokeCall& call) { signin::kevra_signin_forget_here(call, is_trusted_caller); }

}  // namespace kevra::main
