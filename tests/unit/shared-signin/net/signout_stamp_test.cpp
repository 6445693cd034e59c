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

// A stamp is a few bytes; a longer file is malformed whatever it holds, and reads as 0.
TEST_F(SignoutStampFile, AFileLongerThanTheBoundIsNoStamp) {
  const std::pair<std::size_t, std::int64_t> cases[] = {
      {3, 42},
      {kMaxStampFileBytes - 1, 42},
      {kMaxStampFileBytes, 42},
      {kMaxStampFileBytes + 1, 0},
      {kMaxStampFileBytes + 2, 0},
      {4097, 0},
  };
  for (const auto& [length, expected] : cases) {
    std::ofstream(stamp(), std::ios::trunc) << std::string(length - 3, ' ') << "42\n";
    ASSERT_EQ(fs::file_size(stamp()), length);
    EXPECT_EQ(read_signed_out_at(dir_), expected) << length << " bytes";
  }
  // Leading zeros count as well: 64 digits are a stamp, 65 are not.
  std::ofstream(stamp(), std::ios::trunc) << std::string(kMaxStampFileBytes - 2, '0') << "42";
  EXPECT_EQ(read_signed_out_at(dir_), 42);
  std::ofstream(stamp(), std::ios::trunc) << std::string(kMaxStampFileBytes - 1, '0') << "42";
  EXPECT_EQ(read_signed_out_at(dir_), 0);
}

// A gigabyte file (sparse, so the test costs no disk) that begins with a valid stamp reads as 0, and a
// sign-out replaces it.
TEST_F(SignoutStampFile, AHugeFileIsNoStamp) {
  std::ofstream(stamp()) << "1700000000000";
  ASSERT_EQ(truncate(stamp().c_str(), off_t{1} << 30), 0);
  EXPECT_EQ(read_signed_out_at(dir_), 0);
  write_signed_out_at(dir_, 7);
  EXPECT_EQ(fs::file_size(stamp()), 1u) << "a sign-out writes a fresh stamp over it";
  EXPECT_EQ(read_signed_out_at(dir_), 7);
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
