// The shell's own page script, appended unchanged to the initialization script of every shell window:
// the speech message bridge and the scope guard.
#pragma once

#include <string_view>

namespace kevra::main {

// page-scripts/desktop_bridge.js as built into the program, with the build's service domain written
// in as a quoted script string. Built once; the text lives for the whole process.
std::string_view DESKTOP_BRIDGE_SCRIPT();

}  // namespace kevra::main
