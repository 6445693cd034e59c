// The command names the program knows: the application's own commands and the shell's built-in
// command groups, and the one naming scheme that turns them into command names, manifest keys and
// permission identifiers. Page authors call these names, so they change only with the README.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kevra::context {

struct BuiltinCommand {
  std::string_view name;  // within its group, snake_case
  bool in_default_set;    // granted when a capability names the group's default set
};

struct BuiltinGroup {
  std::string_view word;                     // the group's short name: "window", "path", ...
  std::span<const BuiltinCommand> commands;  // default-set commands first, in the set's order
};

// The nine built-in groups, in the order the core default set lists their default sets.
std::span<const BuiltinGroup> builtin_groups();

// The application's own command names, exactly as pages invoke them.
std::span<const std::string_view> application_commands();

inline constexpr std::string_view kApplicationManifestKey = "application";
inline constexpr std::string_view kCoreManifestKey = "shell";
inline constexpr std::string_view kDefaultSetIdentifier = "default";
inline constexpr std::string_view kAllowPrefix = "allow-";
inline constexpr std::string_view kDenyPrefix = "deny-";

// "shell-" + the group's word: "shell-window".
std::string group_manifest_key(const BuiltinGroup& group);
// "shell_" + the group's word + "_" + the command: "shell_window_inner_size".
std::string builtin_command_name(const BuiltinGroup& group, const BuiltinCommand& command);
// The prefix and the command name with every "_" written "-": "allow-kevra-open-app-window".
std::string permission_identifier(std::string_view prefix, std::string_view command);
// How a capability or a default set names a permission or set of another manifest:
// "shell-window/default", "application/allow-tts-stop".
std::string permission_reference(std::string_view manifest_key, std::string_view identifier);
inline constexpr char kReferenceSeparator = '/';

}  // namespace kevra::context
