/*
 * Answers the application-information reads straight from the context, and leaves the reply
 * untouched whenever it gives false.
 */
#include "platform/shell/builtin_commands.h"

#include "platform/shell/app_context.h"

namespace kevra::shell {

bool answer_builtin_command(InvokeCall& call, const AppContext& context) {
  const std::string& name = call.command;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (name.rfind("shell_app_", 0) != 0) return false;
  if (name == "shell_app_name") {
    call.reply.resolve(context.package.name);
  } else if (name == "shell_app_version") {
    call.reply.resolve(context.settings.version);
  } else if (name == "shell_app_identifier") {
    call.reply.resolve(context.settings.identifier);
  } else {
    return false;
  }
  return true;
}

}  // namespace kevra::shell
