// The command names the dispatcher answers, matched by length first and then byte for byte.
#pragma once

#include <optional>
#include <string_view>

namespace kevra::core {

enum class Command {
  TtsStop,
  TtsSpeak,
  TtsAvailable,
  GateOpen,
  GateShow,
  AppReady,
  WindowCtl,
  OpenWindow,
  SigninMint,
  UpdateBegin,
  UpdateChunk,
  SigninShare,
  SigninState,
  SigninForget,
  UpdateInstall,
  OpenAppWindow,
  SigninForgetHere,
};

// Where a command's body runs: before the dispatcher returns, or in a task of the async runtime.
enum class RunKind { Inline, Async };

// The command of `name`, or nothing. Names of a length that no command has are refused without a
// comparison; the granted names that no handler answers ("velk_...") are never compared.
std::optional<Command> lookup_command(std::string_view name);

RunKind run_kind(Command command);

}  // namespace kevra::core
