// A small URL pattern compiler and matcher after the URL Pattern Standard, for patterns written as one
// address (see the implementation for the supported syntax; anything else is refused when compiled).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/url/url.h"

namespace kevra::url {

class UrlPattern {
 public:
  static Result<UrlPattern, std::string> compile(std::string_view pattern);
  bool matches(const Url& address) const;
  const std::string& source() const { return source_; }

 private:
  std::string source_;
};

}  // namespace kevra::url
