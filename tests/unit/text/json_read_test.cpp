#include "platform/text/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace kevra::text {
namespace {

using Json = nlohmann::json;

// Large texts take simdjson's road, small ones nlohmann's: both must give what nlohmann's reader
// gives, values and refusals alike.
TEST(JsonRead, LargeAndSmallTextsReadAsNlohmannReadsThem) {
  const std::string cases[] = {
      R"({"data": "QUJD", "total": 18446744073709551615, "n": -9223372036854775808})",
      R"({"big": 18446744073709551616, "small": -9223372036854775809, "f": 1e2, "g": -0.0, "z": -0})",
      R"({"a": 1, "a": [true, false, null, {"b": "\u00e9\ud83d\ude00\u0000\n\"\\"}], "": {}})",
      R"(["x", 1.5, 2.5e-308, 1.7976931348623157e308])",
      R"("just a string")",
      R"(7)",
      R"({"deep": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
      R"({"a": 1e400})",     // no finite number: refused by both
      R"({"a": "\ud800"})",  // a lone surrogate escape: refused by both
      R"({"a": "x)"
      "\x01"
      R"("})",                  // a raw control character
      "{\"a\": \"\xC3\x28\"}",  // not UTF-8
      "\xEF\xBB\xBF{\"bom\": 1}",
      R"({"a": 1,})",
      R"({"a": 1} {"b": 2})",
      "",
  };
  const std::string padding(kLargeJsonText, ' ');
  for (const auto& text : cases) {
    for (const std::string& form : {text, text + padding, padding + text}) {
      const Json expected = Json::parse(form, nullptr, false);
      const Json read = read_json(form);
      EXPECT_EQ(read.is_discarded(), expected.is_discarded()) << text << " (" << form.size() << " bytes)";
      if (!expected.is_discarded()) {
        EXPECT_EQ(read, expected) << text;
        EXPECT_EQ(read.dump(), expected.dump()) << text;
      }
    }
  }
}

TEST(JsonRead, MegabyteOfBase64) {
  std::string data;
  for (int i = 0; i < (1 << 20); ++i)
    data.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i % 64]);
  const Json read = read_json(Json({{"data", data}}).dump());
  ASSERT_TRUE(read.is_object());
  EXPECT_EQ(read["data"], data);
}

}  // namespace
}  // namespace kevra::text
