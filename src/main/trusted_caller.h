// Whether a command comes from the application's own page in the main window.
#pragma once

#include <string_view>

#include "platform/shell/window.h"
#include "platform/url/url.h"

namespace kevra::main {

// The rule on its parts: label "main", an https address, and the built-in start address's host
// (ports, paths and the rest are not compared). `current_address` is null when it is unknown.
bool is_trusted_address(std::string_view label, const url::Url* current_address);

// The rule applied to the calling window and the address its web view shows now.
inline bool is_trusted_caller(const shell::Window& window) {
  auto current = window.current_url();
  return is_trusted_address(window.label(), current ? &current.value() : nullptr);
}

}  // namespace kevra::main
