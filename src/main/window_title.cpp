#include "src/main/window_title.h"

namespace kevra::main {

namespace {
constexpr os::LangId kPrimaryLanguageMask = 0x3FF;
constexpr os::LangId kPersian = 0x29;
}  // namespace

std::string window_title(os::LangId ui_language) {
  if ((ui_language & kPrimaryLanguageMask) == kPersian) return "Morlintavel";
  return "Morlintavel \u2014 Source-grounded Paskelon";
}

std::string window_title() { return window_title(os::user_default_ui_language()); }

}  // namespace kevra::main
