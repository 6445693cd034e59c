#include <algorithm>

#include "context/command_catalog.h"

namespace kevra::context {

std::string group_manifest_key(const BuiltinGroup& group) {
  return std::string(kCoreManifestKey) + "-" + std::string(group.word);
}

std::string builtin_command_name(const BuiltinGroup& group, const BuiltinCommand& command) {
  return std::string(kCoreManifestKey) + "_" + std::string(group.word) + "_" + std::string(command.name);
}

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier = std::string(prefix) + std::string(command);
  std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(), '_', '-');
  return identifier;
}

std::string permission_reference(std::string_view manifest_key, std::string_view identifier) {
  return std::string(manifest_key) + kReferenceSeparator + std::string(identifier);
}

}  // namespace kevra::context
