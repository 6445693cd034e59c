#include "platform/os/executable_path.h"
#include "platform/os/process.h"
#include "platform/shell/invoke_args.h"
#include "src/main/dispatcher_commands.h"

namespace kevra::main {

void kevra_open_app_window(shell::InvokeCall& call) {
  auto url = shell::required_string(call, "url");
  if (!url) return call.reply.reject(std::move(url).error());
  auto argument = app_window_argument(*url);
  if (!argument) return call.reply.reject(std::move(argument).error());
  auto program = os::executable_path();
  if (!program) return call.reply.reject(std::move(program).error());
  // A full, independent copy of the program: same environment, directory and streams.
  auto started = os::spawn_detached(*program, {*argument}, os::ChildOutput::Inherited);
  if (!started) return call.reply.reject(started.error());
  call.reply.resolve(nullptr);
}

}  // namespace kevra::main
