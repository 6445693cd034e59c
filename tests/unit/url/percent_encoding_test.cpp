#include <gtest/gtest.h>

#include <string>

#include "platform/url/percent_encoding.h"

namespace kevra::url {
namespace {

// The printable ASCII characters each set encodes, as the sets are defined; controls, DEL and
// non-ASCII bytes are encoded by all of them.
TEST(PercentEncoding, SetsEncodeExactlyTheirCharacters) {
  const std::pair<EncodeSet, std::string> sets[] = {
      {EncodeSet::C0Control, ""},
      {EncodeSet::Fragment, " \"<>`"},
      {EncodeSet::Query, " \"#<>"},
      {EncodeSet::SpecialQuery, " \"#'<>"},
      {EncodeSet::Path, " \"#<>?^`{}"},
      {EncodeSet::Userinfo, " \"#/:;<=>?@[\\]^`{|}"},
      {EncodeSet::Component, " \"#$%&+,/:;<=>?@[\\]^`{|}"},
  };
  for (const auto& [set, want] : sets) {
    std::string encoded;
    for (char c = 0x20; c < 0x7F; ++c) {
      if (percent_encode(std::string(1, c), set) != std::string(1, c)) encoded += c;
    }
    EXPECT_EQ(encoded, want) << static_cast<int>(set);
    EXPECT_EQ(percent_encode("\x01\x7F\xC3\xA4", set), "%01%7F%C3%A4");
  }
}

TEST(PercentEncoding, DecodeLeavesBrokenEscapesAlone) {
  EXPECT_EQ(percent_decode("%41%c3%A4"), "A\xC3\xA4");
  EXPECT_EQ(percent_decode("%%4%G1%4"), "%%4%G1%4");
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

}  // namespace
}  // namespace kevra::url
