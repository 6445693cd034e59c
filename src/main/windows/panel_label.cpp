#include "src/main/windows/panel_label.h"

namespace kevra::main {

namespace {

bool survives(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
}

}  // namespace

std::string panel_label(const std::optional<std::string>& wished) {
  std::string label;
  // Walking bytes is walking characters here: every byte of a non-ASCII UTF-8 character is 0x80 or
  // above, so none of them survives.
  for (unsigned char ch : wished.value_or(std::string(kDefaultPanelLabel))) {
    if (!survives(ch)) continue;
    label.push_back(static_cast<char>(ch));
    if (label.size() == kPanelLabelMaxLength) break;
  }
  if (label.empty()) return std::string(kDefaultPanelLabel);
  return label;
}

}  // namespace kevra::main
