#include <string>
#include <string_view>

#include "context/command_authority.h"
#include "context/command_catalog.h"

namespace kevra::context {
namespace {

using shell::Permission;
using shell::PermissionManifest;
using shell::PermissionSet;

// One "allow-" and one "deny-" permission for `command`; the command keeps its underscores.
void add_command_permissions(PermissionManifest& manifest, const std::string& command) {
  Permission allow;
  allow.identifier = permission_identifier(kAllowPrefix, command);
  allow.allowed_commands = {command};
  Permission deny;
  deny.identifier = permission_identifier(kDenyPrefix, command);
  deny.denied_commands = {command};
  manifest.permissions.emplace(allow.identifier, std::move(allow));
  manifest.permissions.emplace(deny.identifier, std::move(deny));
}

PermissionSet default_set() {
  PermissionSet set;
  set.identifier = std::string(kDefaultSetIdentifier);
  return set;
}

PermissionManifest application_manifest() {
  PermissionManifest manifest;
  for (const std::string_view command : application_commands()) {
    add_command_permissions(manifest, std::string(command));
  }
  return manifest;
}

PermissionManifest group_manifest(const BuiltinGroup& group) {
  PermissionManifest manifest;
  PermissionSet set = default_set();
  for (const BuiltinCommand& command : group.commands) {
    const std::string name = builtin_command_name(group, command);
    add_command_permissions(manifest, name);
    if (command.in_default_set) set.permissions.push_back(permission_identifier(kAllowPrefix, name));
  }
  manifest.default_set = std::move(set);
  return manifest;
}

// No permissions of its own: its default set names every group's default set.
PermissionManifest core_manifest() {
  PermissionManifest manifest;
  PermissionSet set = default_set();
  for (const BuiltinGroup& group : builtin_groups()) {
    set.permissions.push_back(permission_reference(group_manifest_key(group), kDefaultSetIdentifier));
  }
  manifest.default_set = std::move(set);
  return manifest;
}

}  // namespace

std::map<std::string, PermissionManifest> build_permission_manifests() {
  std::map<std::string, PermissionManifest> manifests;
  manifests.emplace(kApplicationManifestKey, application_manifest());
  manifests.emplace(kCoreManifestKey, core_manifest());
  for (const BuiltinGroup& group : builtin_groups()) {
    manifests.emplace(group_manifest_key(group), group_manifest(group));
  }
  return manifests;
}

}  // namespace kevra::context
