#include "platform/base/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace kevra {
namespace {

Result<int> half(int n) {
  if (n % 2 != 0) return Err("odd");
  return n / 2;
}

TEST(Result, CarriesValueOrError) {
  auto even = half(8);
  ASSERT_TRUE(even.ok());
  EXPECT_EQ(*even, 4);
  auto odd = half(3);
  ASSERT_FALSE(odd.ok());
  EXPECT_EQ(odd.error(), "odd");
  EXPECT_EQ(odd.value_or(-1), -1);
}

TEST(Result, MovesOnlyValuesAndVoid) {
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
  std::unique_ptr<int> taken = std::move(owned).value();
  EXPECT_EQ(*taken, 7);
  Status fine;
  EXPECT_TRUE(fine.ok());
  Status failed = Err("no");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no");
}

}  // namespace
}  // namespace kevra
