#include "shared-signin/src/url/normalize_path.h"

#include "platform/text/unicode.h"

namespace kevra::shared_signin {

std::string normalize_path(std::string_view address) {
  std::string_view rest = text::trim_white_space(address);
  if (const auto separator = rest.find("://"); separator != std::string_view::npos) {
    rest.remove_prefix(separator + 3);
  }
  const auto start = rest.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  std::string path(rest.substr(start));
  if (path.front() != '/') path.insert(path.begin(), '/');
  // A run of leading slashes would read as an authority ("//host"); keep one.
  const auto first_other = path.find_first_not_of('/');
  if (first_other == std::string::npos) return "/";
  if (first_other > 1) path.erase(0, first_other - 1);
  return path;
}

}  // namespace kevra::shared_signin
