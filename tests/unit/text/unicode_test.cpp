#include "platform/text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace kevra::text {
namespace {

TEST(Unicode, TrimsWhiteSpacePropertyOnBothEnds) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" 0 ", "0"},
      {"\t\n\v\f\r0\r\n", "0"},
      {"\u00A0\u2003\u3000x y\u2028\u2029\u0085", "x y"},  // no-break, em and ideographic spaces; NEL
      {"\u200Bx\u200B", "\u200Bx\u200B"},                  // zero-width space is not White_Space
      {"\uFEFFx", "\uFEFFx"},                              // nor is the byte-order mark
      {"  \u0641\u0627\u0631\u0633\u06CC  ", "\u0641\u0627\u0631\u0633\u06CC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
  }
}

TEST(Unicode, TrimStopsAtIllFormedBytes) {
  EXPECT_EQ(trim_white_space(" \xFF "), "\xFF");
  // A lone continuation byte after a space: the space before it goes, the byte stays.
  EXPECT_EQ(trim_white_space("  \x80"), "\x80");
  // A truncated three-byte sequence is not the white space it starts like (U+2003 is E2 80 83).
  EXPECT_EQ(trim_white_space("x\xE2\x80"), "x\xE2\x80");
}

TEST(Unicode, DecodesWithMaximalSubpartErrors) {
  const std::string text =
      "a\xC3\xA9\xE2\x80"
      "b\xF0\x9F\x98\x80";
  DecodedChar d = decode_utf8_at(text, 0);
  EXPECT_TRUE(d.valid);
  EXPECT_EQ(d.code_point, U'a');
  d = decode_utf8_at(text, 1);
  EXPECT_EQ(d.code_point, U'\u00E9');
  EXPECT_EQ(d.length, 2u);
  d = decode_utf8_at(text, 3);  // E2 80 then "b": one error of two bytes
  EXPECT_FALSE(d.valid);
  EXPECT_EQ(d.code_point, kReplacementCharacter);
  EXPECT_EQ(d.length, 2u);
  d = decode_utf8_at(text, 6);
  EXPECT_EQ(d.code_point, U'\U0001F600');
  EXPECT_EQ(d.length, 4u);
  EXPECT_EQ(decode_utf8_at(text, text.size()).length, 0u);
  EXPECT_EQ(decode_utf8_before(text, text.size()).code_point, U'\U0001F600');

  EXPECT_TRUE(is_valid_utf8("\u0641 \U0001F600"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(Unicode, AppendsUtf8AndReplacesNonCharacters) {
  std::string out;
  append_utf8(out, U'A');
  append_utf8(out, U'\u06CC');
  append_utf8(out, U'\U0001F600');
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, "A\u06CC\U0001F600\uFFFD\uFFFD");
}

TEST(Unicode, ReportsCategoriesAndGraphemeExtend) {
  EXPECT_EQ(general_category(U'A'), GeneralCategory::Lu);
  EXPECT_EQ(general_category(U'\u0641'), GeneralCategory::Lo);
  EXPECT_EQ(general_category(U'\u0301'), GeneralCategory::Mn);
  EXPECT_EQ(general_category(0x7F), GeneralCategory::Cc);
  EXPECT_EQ(general_category(U'\u200C'), GeneralCategory::Cf);
  EXPECT_EQ(general_category(U'\uE000'), GeneralCategory::Co);
  EXPECT_EQ(general_category(0x0378), GeneralCategory::Cn);
  EXPECT_EQ(general_category(0x110000), GeneralCategory::Cn);
  EXPECT_EQ(general_category(U'\u2028'), GeneralCategory::Zl);
  EXPECT_EQ(general_category(U'\u00A0'), GeneralCategory::Zs);

  EXPECT_TRUE(is_grapheme_extend(U'\u0301'));
  EXPECT_TRUE(is_grapheme_extend(U'\u200C'));  // ZWNJ is Cf and Grapheme_Extend
  EXPECT_TRUE(is_grapheme_extend(U'\u064B'));  // Arabic fathatan
  EXPECT_FALSE(is_grapheme_extend(U'\u0641'));
  EXPECT_FALSE(is_white_space(U'\u200B'));
  EXPECT_TRUE(is_white_space(U'\u0085'));
}

}  // namespace
}  // namespace kevra::text
