#include "src/main/command_table.h"

#include <initializer_list>
#include <utility>

namespace kevra::core {

namespace {

using Entry = std::pair<std::string_view, Command>;

std::optional<Command> first_match(std::string_view name, std::initializer_list<Entry> candidates) {
  for (const auto& [candidate, command] : candidates) {
    if (name == candidate) return command;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Command> lookup_command(std::string_view name) {
  switch (name.size()) {
    case 8: return first_match(name, {{"tts_stop", Command::TtsStop}});
    case 9: return first_match(name, {{"tts_speak", Command::TtsSpeak}});
    case 13: return first_match(name, {{"tts_available", Command::TtsAvailable}});
    case 15:
      return first_match(name, {{"kevra_gate_open", Command::GateOpen},
                                {"kevra_gate_show", Command::GateShow},
                                {"kevra_app_ready", Command::AppReady}});
    case 16: return first_match(name, {{"kevra_window_ctl", Command::WindowCtl}});
    case 17:
      return first_match(name, {{"kevra_open_window", Command::OpenWindow},
                                {"kevra_signin_mint", Command::SigninMint}});
    case 18:
      return first_match(name, {{"kevra_update_begin", Command::UpdateBegin},
                                {"kevra_update_chunk", Command::UpdateChunk},
                                {"kevra_signin_share", Command::SigninShare},
                                {"kevra_signin_state", Command::SigninState}});
    case 19: return first_match(name, {{"kevra_signin_forget", Command::SigninForget}});
    case 20: return first_match(name, {{"kevra_update_install", Command::UpdateInstall}});
    case 21: return first_match(name, {{"kevra_open_app_window", Command::OpenAppWindow}});
    case 24: return first_match(name, {{"kevra_signin_forget_here", Command::SigninForgetHere}});
    default: return std::nullopt;
  }
}

RunKind run_kind(Command command) {
  switch (command) {
    case Command::WindowCtl:
    case Command::OpenWindow:
    case Command::SigninMint:
    case Command::SigninShare:
    case Command::SigninForget:
    case Command::SigninForgetHere: return RunKind::Async;
    default: return RunKind::Inline;
  }
}

}  // namespace kevra::core
