// Window and web-view label globs: "*" matches any run of characters (the empty run included); every
// other character matches itself, case-sensitively; the glob covers the whole label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace kevra::text {

class LabelGlob {
 public:
  // Every text is a glob; the Result leaves room for a stricter syntax without touching callers.
  static Result<LabelGlob, std::string> compile(std::string_view pattern);
  bool matches(std::string_view label) const;
  const std::string& source() const { return source_; }

 private:
  std::string source_;
  // The literal runs between the stars, in order: pieces_.size() - 1 stars stand between them.
  std::vector<std::string> pieces_;
};

}  // namespace kevra::text
