#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shared-signin/src/net/signout_stamp.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::shared_signin {
namespace {

namespace fs = std::filesystem;

TEST(SignoutStamp, ParsesASignedDecimalWithUnicodeWhiteSpaceAround) {
  const std::pair<std::string, std::int64_t> cases[] = {
      {"1700000000000", 1700000000000},
      {"  42 \n", 42},
      {"\t\r\n42\xc2\xa0\xe2\x80\x83", 42},  // no-break space, em space
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", 0},
      {"12345678901234567890", 0},
      {"-", 0},
      {"+", 0},
      {"+-5", 0},
      {"--5", 0},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"4 2", 0},
      {"42x", 0},
      {"0x2a", 0},
      {"\xe2\x80\x8b"
       "42",
       0},  // zero-width space is not white space
      {"42\xff", 0},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parse_signed_out_at(text), expected) << '"' << text << '"';
  }
}

class SignoutStampFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  fs::path stamp() const { return dir_ / "signed-out-at"; }
  test::ScopedTempDir temp_{"kevra-stamp"};
  const fs::path dir_ = temp_.path();
};

TEST_F(SignoutStampFile, WriteReplacesTheTextAndReadGivesItBack) {
  EXPECT_EQ(read_signed_out_at(dir_), 0) << "missing file";
  std::ofstream(stamp()) << "99999999999999 \n";
  write_signed_out_at(dir_, -12);
  std::ifstream in(stamp());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "-12");
  EXPECT_EQ(read_signed_out_at(dir_), -12);
}

TEST_F(SignoutStampFile, NeitherFollowsALinkNorWaitsOnAPipe) {
  const fs::path target = dir_ / "elsewhere";
  std::ofstream(target) << "77";
  fs::create_symlink(target, stamp());
  EXPECT_EQ(read_signed_out_at(dir_), 0);
  write_signed_out_at(dir_, 5);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "77") << "written through the link";

  fs::remove(stamp());
  ASSERT_EQ(mkfifo(stamp().c_str(), 0600), 0);
  EXPECT_EQ(read_signed_out_at(dir_), 0);
  write_signed_out_at(dir_, 5);  // no reader: must not block either
}

}  // namespace
}  // namespace kevra::shared_signin
