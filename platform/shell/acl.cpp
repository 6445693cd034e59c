#include "platform/shell/acl.h"

#include <algorithm>

namespace kevra::shell {
namespace {

bool context_matches(const GrantContext& context, const InvokeOrigin& origin) {
  switch (context.kind) {
    case GrantContext::Kind::LocalPages: return origin.local;
    case GrantContext::Kind::RemoteOrigin:
      return !origin.local && origin.address && context.remote && context.remote->pattern &&
             context.remote->pattern->matches(*origin.address);
  }
  return false;
}

bool any_glob_matches(const std::vector<text::LabelGlob>& globs, std::string_view label) {
  return std::any_of(globs.begin(), globs.end(), [label](const text::LabelGlob& glob) { return glob.matches(label); });
}

std::string refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

}  // namespace

Result<std::vector<const CommandGrant*>, std::string> check_invoke(const CommandAuthority& authority,
                                                                   std::string_view command,
                                                                   std::string_view webview_label,
                                                                   std::string_view window_label,
                                                                   const InvokeOrigin& origin) {
  // A denial outweighs every grant: it refuses the command wherever its context holds.
  if (const auto denied = authority.command_denials.find(command); denied != authority.command_denials.end()) {
    for (const CommandGrant& denial : denied->second) {
      if (context_matches(denial.context, origin)) return Err(refusal(command));
    }
  }

  std::vector<const CommandGrant*> applying;
  if (const auto granted = authority.command_grants.find(command); granted != authority.command_grants.end()) {
    for (const CommandGrant& grant : granted->second) {
      if (!context_matches(grant.context, origin)) continue;
      if (any_glob_matches(grant.webview_globs, webview_label) || any_glob_matches(grant.window_globs, window_label)) {
        applying.push_back(&grant);
      }
    }
  }
  // A name that nothing grants is refused like any other, so unknown names never reach a handler.
  if (applying.empty()) return Err(refusal(command));
  return applying;
}

}  // namespace kevra::shell
