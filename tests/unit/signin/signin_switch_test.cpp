#include "src/signin/signin_switch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kevra::signin {
namespace {

TEST(SharedSigninEnabled, OnlyATrimmedZeroSwitchesItOff) {
  struct Case {
    std::optional<std::string> value;
    bool enabled;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {"", true},
      {"0", false},
      {" 0\t\n", false},
      {"\u00A00\u3000", false},
      {"00", true},
      {"false", true},
      {"off", true},
      {"1", true},
      {"0 0", true},
      {"\xFF"
       "0",
       true},
      {"0\xC3", true},
  };
  for (const auto& c : cases) {
    if (c.value) {
      setenv("KEVRA_SHARED_SIGNIN", c.value->c_str(), 1);
    } else {
      unsetenv("KEVRA_SHARED_SIGNIN");
    }
    EXPECT_EQ(shared_signin_enabled(), c.enabled) << (c.value ? *c.value : "(unset)");
  }
  unsetenv("KEVRA_SHARED_SIGNIN");
}

TEST(LastSeenSignedOutAt, StartsAtZeroAndKeepsTheLastStore) {
  EXPECT_EQ(last_seen_signed_out_at().load(), 0);
  last_seen_signed_out_at().exchange(1700000000123);
  EXPECT_EQ(last_seen_signed_out_at().load(), 1700000000123);
  last_seen_signed_out_at().exchange(5);  // a store, not a maximum
  EXPECT_EQ(last_seen_signed_out_at().load(), 5);
}

}  // namespace
}  // namespace kevra::signin
