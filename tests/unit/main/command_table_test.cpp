/*
 * Checks the command table itself and lookup_command, which searches it by name. The table must
 * hold the same names as the context's application commands, including those marked NotHandled,
 * which the lookup hides. Other tests fix the run kinds and the order of entries that share a
 * length.
 */
#include "src/main/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "context/command_catalog.h"

namespace kevra::main {
namespace {

TEST(CommandTable, CoversExactlyTheApplicationCommandsOfTheContext) {
  std::set<std::string_view> table_names, context_names;
  for (const auto& entry : command_table()) table_names.insert(entry.name);
  for (auto name : context::application_commands()) context_names.insert(name);
  // The set drops duplicates, so a name listed twice makes the table larger than the set.
  EXPECT_EQ(command_table().size(), table_names.size()) << "a name appears twice";
  EXPECT_EQ(table_names, context_names);
}

TEST(CommandTable, EveryHandledNameIsFoundAsItself) {
  for (const auto& entry : command_table()) {
    const CommandEntry* found = lookup_command(entry.name);
    if (entry.run == RunKind::NotHandled) {
      EXPECT_EQ(found, nullptr) << entry.name;
    } else {
      // Compares addresses, not contents: the lookup must return the table's own entry.
      EXPECT_EQ(found, &entry) << entry.name;
    }
  }
}

TEST(CommandTable, RunKinds) {
  // These six are the complete list; a handled command outside it must not be Async.
  const std::set<std::string_view> async = {"kevra_window_ctl",   "kevra_open_window",   "kevra_signin_mint",
                                            "kevra_signin_share", "kevra_signin_forget", "kevra_signin_forget_here"};
  for (const auto& entry : command_table()) {
    if (entry.run == RunKind::NotHandled) {
      EXPECT_TRUE(entry.name.starts_with("velk_")) << entry.name;
      continue;
    }
    EXPECT_EQ(entry.run == RunKind::Async, async.contains(entry.name)) << entry.name;
  }
}

TEST(CommandTable, ComparisonOrderWithinALength) {
  // Collects the handled names of one length in table order, without sorting. That is why
  // kevra_app_ready is expected last among the names of 15 characters, although it comes first
  // alphabetically.
  auto names_of_length = [](std::size_t length) {
    std::vector<std::string_view> names;
    for (const auto& entry : command_table())
      if (entry.name.size() == length && entry.run != RunKind::NotHandled) names.push_back(entry.name);
    return names;
  };
  EXPECT_EQ(names_of_length(15),
            (std::vector<std::string_view>{"kevra_gate_open", "kevra_gate_show", "kevra_app_ready"}));
  EXPECT_EQ(names_of_length(17), (std::vector<std::string_view>{"kevra_open_window", "kevra_signin_mint"}));
  EXPECT_EQ(names_of_length(18), (std::vector<std::string_view>{"kevra_update_begin", "kevra_update_chunk",
                                                                "kevra_signin_share", "kevra_signin_state"}));
}

TEST(CommandTable, UnhandledNames) {
  // Besides the three velk names, these differ from handled ones by case, by one character, or by
  // an added space or zero byte. The explicit length is what keeps that zero byte in the string.
  const std::string names[] = {
      "velk_devtools",
      "velk_set_options",
      "velk_private_window",  // granted, but no handler answers
      "TTS_STOP",
      "tts_stop ",
      "tts_sto",
      "Kevra_gate_open",
      "kevra_gate_opem",
      "kevra_signin_forget_her",
      "kevra_signin_forget_heree",
      "",
      std::string("tts_stop\0", 9),
      "kevra_open_app_windows",
  };
  for (const auto& name : names) EXPECT_EQ(lookup_command(name), nullptr) << name;
}

}  // namespace
}  // namespace kevra::main
