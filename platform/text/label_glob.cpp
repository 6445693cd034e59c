#include "platform/text/label_glob.h"

namespace kevra::text {

Result<LabelGlob, std::string> LabelGlob::compile(std::string_view pattern) {
  LabelGlob glob;
  glob.source_ = std::string(pattern);
  std::string_view::size_type start = 0;
  while (true) {
    const auto star = pattern.find('*', start);
    if (star == std::string_view::npos) {
      glob.pieces_.emplace_back(pattern.substr(start));
      break;
    }
    glob.pieces_.emplace_back(pattern.substr(start, star - start));
    start = star + 1;
  }
  return glob;
}

// The first piece anchors the start and the last the end; the ones between are found leftmost in
// turn, which is enough because a star can absorb anything the leftmost choice leaves over.
bool LabelGlob::matches(std::string_view label) const {
  if (pieces_.size() == 1) return label == pieces_.front();
  const std::string& head = pieces_.front();
  const std::string& tail = pieces_.back();
  if (label.size() < head.size() + tail.size()) return false;
  if (!label.starts_with(head) || !label.ends_with(tail)) return false;
  std::string_view middle = label.substr(head.size(), label.size() - head.size() - tail.size());
  for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const auto at = middle.find(pieces_[i]);
    if (at == std::string_view::npos) return false;
    middle.remove_prefix(at + pieces_[i].size());
  }
  return true;
}

}  // namespace kevra::text
