#include "shared-signin/src/url/session_url.h"

#include "kevra/build_config.h"
#include "shared-signin/src/url/percent_encode.h"

namespace kevra::shared_signin {

std::string session_url(std::string_view ticket, std::string_view next_path) {
  std::string url = build_config::SIGNIN_BASE_ADDRESS;
  url += "/api/sso/session?ticket=";
  url += percent_encode_unreserved(ticket);
  url += "&next=";
  url += percent_encode_unreserved(next_path);
  return url;
}

}  // namespace kevra::shared_signin
