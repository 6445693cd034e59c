/*
 * Builds one session address from a ticket and a normalized start path, and compares the whole
 * string.
 */
#include "shared-signin/src/url/session_url.h"

#include <gtest/gtest.h>

#include <string>

#include "kevra/build_config.h"
#include "shared-signin/src/url/normalize_path.h"

namespace kevra::shared_signin {
namespace {

TEST(SessionUrl, CarriesEscapedTicketAndNextPathOfTheStartAddress) {
  // The path's own "?" and "&" must arrive escaped, or "sv" would become a parameter of the
  // session address instead of part of "next".
  const std::string url = session_url("t+k/n=~", normalize_path(build_config::DEFAULT_START_ADDRESS));
  EXPECT_EQ(url, std::string(build_config::SIGNIN_BASE_ADDRESS) +
                     "/api/sso/session?ticket=t%2Bk%2Fn%3D~"
                     "&next=%2Fapp%2Fquorvellin%3Fstandalone%3D1%26sv%3D1.0.0.13");
}

}  // namespace
}  // namespace kevra::shared_signin
