// The application's command table: every name the grants cover, how its body runs and the body itself.
// The one place a command is wired: a new command is one row here plus the file of its body.
#pragma once

#include <span>
#include <string_view>

#include "platform/shell/invoke.h"

namespace kevra::main {

// Where a command's body runs: before the dispatcher returns, or in a task of the async runtime.
// NotHandled names are granted to pages but answered by no body; they are never compared.
enum class RunKind { Inline, Async, NotHandled };

// A body replies exactly once on every path. An async body runs on a worker of the async runtime.
using CommandBody = void (*)(shell::InvokeCall&);

struct CommandEntry {
  std::string_view name;
  RunKind run;
  CommandBody body;  // null while no body is built for the name: the shell answers "not found"
};

// All names the grants cover, by length and, within a length, in the order they are compared.
std::span<const CommandEntry> command_table();

// The entry of `name`, or null. Only the handled names of the same length are compared, in table
// order; a name of a length that no handled command has is refused without a comparison.
const CommandEntry* lookup_command(std::string_view name);

}  // namespace kevra::main
