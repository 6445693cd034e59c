// Reading one command message as the page-script API posts it: one JSON text,
//   ["<key>", "<command>", <arguments>]   or   ["<key>", "<command>", null, "<bytes>"]
// where the bytes go as a string with one code point (0 to 255) per byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/invoke.h"

namespace kevra::shell {

struct CommandMessage {
  std::string command;
  InvokePayload payload;
};

// The message's command and arguments, read in one pass; none when `posted` is not a message of the
// API holding `key` (another shape, another key, no JSON at all). The key is checked first. A lone
// surrogate escape anywhere in the text reads as U+FFFD, as the web view puts one in page text.
std::optional<CommandMessage> read_command_message(std::string_view posted, std::string_view key);

}  // namespace kevra::shell
