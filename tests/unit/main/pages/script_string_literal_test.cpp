/*
 * Checks how a text is written as a quoted literal for a script. A table pairs inputs with their
 * exact output, from quotes and control characters to invisible, combining and unassigned code
 * points, and a second test shows that the built-in address and language codes pass through with
 * only quotes added.
 */
#include "src/main/pages/script_string_literal.h"

#include <gtest/gtest.h>

#include <string>

#include "kevra/build_config.h"

namespace kevra::main {
namespace {

TEST(ScriptStringLiteral, EscapesExactlyWhatTheRuleNames) {
  struct Case {
    std::string in;
    std::string out;
  };
  using namespace std::string_literals;
  // The s suffix keeps text after a NUL, which a plain literal would lose when converted to
  // std::string. Split literals end an escape early: "\xFFb" would read the b as another hex
  // digit.
  const Case cases[] = {
      {"", R"("")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"it's", R"("it's")"},
      {"a\tb\nc\rd", R"("a\tb\nc\rd")"},
      {"x\0y"s, R"("x\0y")"},
      {"\0"
       "1"s,
       R"("\u{0}1")"},  // "\01" would be an octal escape
      {"\x01\x1F", R"("\u{1}\u{1f}")"},
      {"\x7F", R"("\u{7f}")"},
      {"\u0085", R"("\u{85}")"},
      {"a\u200Cb", R"("a\u{200c}b")"},
      {"\u200B\uFEFF", R"("\u{200b}\u{feff}")"},
      {"\u2028\u2029", R"("\u{2028}\u{2029}")"},
      {"a b\u00A0c\u3000", R"("a b\u{a0}c\u{3000}")"},
      {"\uE000", R"("\u{e000}")"},
      {"\U000E0001", R"("\u{e0001}")"},  // Cf outside the BMP
      {"\u0378", R"("\u{378}")"},        // unassigned
      {"\u0641\u0627\u0631\u0633\u06CC", "\"\u0641\u0627\u0631\u0633\u06CC\""},
      {"e\u0301", R"("e\u{301}")"},                // a combining mark
      {"\u0628\u064E", R"("ب\u{64e}")"},           // an Arabic vowel sign
      {"\U0001F600 <>&/", "\"\U0001F600 <>&/\""},  // symbols and ASCII punctuation stay
      {"a\xFF"
       "b",
       "\"a\uFFFDb\""},
  };
  for (const auto& c : cases) {
    // The label is the expected text, because an input may hold unprintable characters.
    EXPECT_EQ(script_string_literal(c.in), c.out) << c.out;
  }
}

TEST(ScriptStringLiteral, BuiltInAddressAndLanguagesNeedNoEscape) {
  const std::string address = build_config::DEFAULT_START_ADDRESS;
  EXPECT_EQ(script_string_literal(address), "\"" + address + "\"");
  for (const char* lang : {"fa", "en", "ar", ""}) {
    EXPECT_EQ(script_string_literal(lang), "\"" + std::string(lang) + "\"");
  }
}

}  // namespace
}  // namespace kevra::main
