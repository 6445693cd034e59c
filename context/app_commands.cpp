#include <array>

#include "context/command_catalog.h"

namespace kevra::context {
namespace {

// Every name a page of ours invokes, by name order. The three velk_ names have no handler: pages
// still call them, and the dispatcher answers that it does not know them.
constexpr std::array<std::string_view, 20> kApplicationCommands = {
    "kevra_app_ready",
    "kevra_gate_open",
    "kevra_gate_show",
    "kevra_open_app_window",
    "kevra_open_window",
    "kevra_signin_forget",
    "kevra_signin_forget_here",
    "kevra_signin_mint",
    "kevra_signin_share",
    "kevra_signin_state",
    "kevra_update_begin",
    "kevra_update_chunk",
    "kevra_update_install",
    "kevra_window_ctl",
    "tts_available",
    "tts_speak",
    "tts_stop",
    "velk_devtools",
    "velk_private_window",
    "velk_set_options",
};

}  // namespace

std::span<const std::string_view> application_commands() { return kApplicationCommands; }

}  // namespace kevra::context
