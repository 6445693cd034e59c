// A small URL pattern compiler and matcher after the URL Pattern Standard, for patterns written as one
// address (see the implementation for the supported syntax; anything else is refused when compiled).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/text/label_glob.h"
#include "platform/url/url.h"

namespace kevra::url {

class UrlPattern {
 public:
  static Result<UrlPattern, std::string> compile(std::string_view pattern);
  bool matches(const Url& address) const;
  const std::string& source() const { return source_; }

 private:
  bool host_matches(const Url& address) const;

  std::string source_;
  std::string scheme_;
  std::string hostname_;               // canonical; the part after "*." for a subdomain wildcard
  bool any_subdomain_ = false;         // the pattern began its host with "*."
  std::optional<std::uint16_t> port_;  // none: the empty port (the scheme's default only)
  // None: the component's wildcard. Otherwise a literal text with "*" wildcards.
  std::optional<text::LabelGlob> pathname_;
  std::optional<text::LabelGlob> search_;
  std::optional<text::LabelGlob> hash_;
};

}  // namespace kevra::url
