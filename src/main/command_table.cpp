#include "src/main/command_table.h"

#include <array>

#include "src/main/dispatcher_commands.h"
#include "src/main/signin_command_bodies.h"
#include "src/main/speech/speech_commands.h"
#include "src/main/update/update_begin.h"
#include "src/main/update/update_chunk.h"
#include "src/main/update/update_install.h"
#include "src/main/windows/open_window_command.h"
#include "src/main/windows/window_ctl_command.h"

namespace kevra::main {

namespace {

constexpr auto Inline = RunKind::Inline;
constexpr auto Async = RunKind::Async;
constexpr auto NotHandled = RunKind::NotHandled;

constexpr std::array<CommandEntry, 20> kCommands = {{
    {"tts_stop", Inline, tts_stop},
    {"tts_speak", Inline, tts_speak},
    {"tts_available", Inline, tts_available},
    {"velk_devtools", NotHandled, nullptr},
    {"kevra_gate_open", Inline, kevra_gate_show},
    {"kevra_gate_show", Inline, kevra_gate_show},
    {"kevra_app_ready", Inline, kevra_app_ready},
    {"kevra_window_ctl", Async, kevra_window_ctl},
    {"velk_set_options", NotHandled, nullptr},
    {"kevra_open_window", Async, kevra_open_window},
    {"kevra_signin_mint", Async, signin_mint_body},
    {"kevra_update_begin", Inline, kevra_update_begin},
    {"kevra_update_chunk", Inline, kevra_update_chunk},
    {"kevra_signin_share", Async, signin_share_body},
    {"kevra_signin_state", Inline, signin_state_body},
    {"kevra_signin_forget", Async, signin_forget_body},
    {"velk_private_window", NotHandled, nullptr},
    {"kevra_update_install", Inline, kevra_update_install},
    {"kevra_open_app_window", Inline, kevra_open_app_window},
    {"kevra_signin_forget_here", Async, signin_forget_here_body},
}};

constexpr bool sorted_by_length() {
  for (std::size_t i = 1; i < kCommands.size(); ++i) {
    if (kCommands[i - 1].name.size() > kCommands[i].name.size()) return false;
  }
  return true;
}
static_assert(sorted_by_length(), "the table is grouped by name length");

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* lookup_command(std::string_view name) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name.size() < name.size() || entry.run == RunKind::NotHandled) continue;
    if (entry.name.size() > name.size()) return nullptr;  // past this length's bucket
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace kevra::main
