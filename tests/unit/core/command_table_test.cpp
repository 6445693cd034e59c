/*
 * Checks the path from a command name to its Command value and from there to the way it runs. The
 * first test feeds each handled name through lookup_command and passes the result to run_kind, and
 * the second shows that near misses find nothing. The expected table is written out by hand, so a
 * changed run kind has to be changed here too.
 */
#include "src/main/command_table.h"

#include <gtest/gtest.h>

#include <string>

namespace kevra::core {
namespace {

TEST(CommandTable, EveryHandledNameAndItsRunKind) {
  struct Case {
    const char* name;
    Command command;
    RunKind run;
  };
  const Case cases[] = {
      {"tts_stop", Command::TtsStop, RunKind::Inline},
      {"tts_speak", Command::TtsSpeak, RunKind::Inline},
      {"tts_available", Command::TtsAvailable, RunKind::Inline},
      {"kevra_gate_open", Command::GateOpen, RunKind::Inline},
      {"kevra_gate_show", Command::GateShow, RunKind::Inline},
      {"kevra_app_ready", Command::AppReady, RunKind::Inline},
      {"kevra_window_ctl", Command::WindowCtl, RunKind::Async},
      {"kevra_open_window", Command::OpenWindow, RunKind::Async},
      {"kevra_signin_mint", Command::SigninMint, RunKind::Async},
      {"kevra_update_begin", Command::UpdateBegin, RunKind::Inline},
      {"kevra_update_chunk", Command::UpdateChunk, RunKind::Inline},
      {"kevra_signin_share", Command::SigninShare, RunKind::Async},
      {"kevra_signin_state", Command::SigninState, RunKind::Inline},
      {"kevra_signin_forget", Command::SigninForget, RunKind::Async},
      {"kevra_update_install", Command::UpdateInstall, RunKind::Inline},
      {"kevra_open_app_window", Command::OpenAppWindow, RunKind::Inline},
      {"kevra_signin_forget_here", Command::SigninForgetHere, RunKind::Async},
  };
  for (const auto& c : cases) {
    auto found = lookup_command(c.name);
    // Needed before the result is dereferenced, and it ends the test at the first name that is not
    // found.
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(*found, c.command) << c.name;
    EXPECT_EQ(run_kind(*found), c.run) << c.name;
  }
}

TEST(CommandTable, UnhandledNames) {
  // Matching is exact in case, length and content. The explicit length of 9 keeps the zero byte
  // after the 8 letters of tts_stop; without it the string would end there and equal the handled
  // name.
  const std::string names[] = {
      "velk_devtools", "velk_set_options", "velk_private_window",  // granted, but no handler answers
      "TTS_STOP", "tts_stop ", "tts_sto", "Kevra_gate_open", "kevra_gate_opem",
      "kevra_signin_forget_her", "kevra_signin_forget_heree", "", std::string("tts_stop\0", 9),
      "kevra_open_app_windows",
  };
  for (const auto& name : names) EXPECT_FALSE(lookup_command(name)) << name;
}

}  // namespace
}  // namespace kevra::core
