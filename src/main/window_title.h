// The main window's title, in the user's interface language.
#pragma once

#include <string>

#include "platform/os/ui_language.h"

namespace kevra::main {

// The Persian form of the product name when the primary language (low 10 bits) is Persian (0x29),
// the Latin title otherwise.
std::string window_title(os::LangId ui_language);
// The title for the user's interface language, asked afresh at every call.
std::string window_title();

}  // namespace kevra::main
