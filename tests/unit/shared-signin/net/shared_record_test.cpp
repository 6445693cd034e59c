/*
 * Pins down what counts as a shared record, from both sides. One half covers making a record:
 * create checks the user id and token and stamps the time, and shared_record_to_json gives the
 * stored text. The other half feeds read_shared_record a table of texts and expects either a
 * record or nothing, with no reason given for a refusal. The two halves meet in a round trip,
 * where a written record must read back equal. The tests share only the constant kToken and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/shared_record_reader.h"
#include "shared-signin/src/net/signin_clock.h"

namespace kevra::shared_signin {
namespace {

const std::string kToken = "tok.en/+=_~-0123456789";  // every mark, 22 bytes

struct RuleCase {
  std::string user_id;
  std::string token;
  bool accepted;
};

// A user id has 1 to 64 letters, digits, "_" or "-"; a token has 16 to 4096 characters. Each bound
// is tried on both sides, such as 64 and 65. The "." in "user.name" is refused although a token
// may contain it, so the two character sets must stay separate.
TEST(SharedRecord, CreateAppliesTheLengthAndCharacterRules) {
  const RuleCase cases[] = {
      {"u", kToken, true},
      {std::string(64, 'a'), kToken, true},
      {std::string(65, 'a'), kToken, false},
      {"", kToken, false},
      {"Az09_-", kToken, true},
      {"user.name", kToken, false},
      {"user name", kToken, false},
      {"user", std::string(16, 'x'), true},
      {"user", std::string(4096, 'x'), true},
      {"user", std::string(15, 'x'), false},
      {"user", std::string(4097, 'x'), false},
      {"user", kToken + " ", false},
      {"user", kToken + "%", false},
      {"user", kToken + "\xc3\xa9", false},
      {"user", "", false},
  };
  for (const auto& c : cases) {
    // Gives the token's length, not its text, as some tokens run to thousands of characters.
    SCOPED_TRACE("user_id=" + c.user_id + " token length=" + std::to_string(c.token.size()));
    EXPECT_EQ(SharedRecord::create(c.user_id, c.token).has_value(), c.accepted);
  }
}

// This check looks at characters alone, so the empty text passes; the minimum length is enforced
// by create.
TEST(SharedRecord, TokenTextAcceptsTheEmptyRunAndOnlyTokenCharacters) {
  EXPECT_TRUE(is_token_text(""));
  EXPECT_TRUE(is_token_text("AZaz09+-./=_~"));
  // The last text needs its explicit length of 3: built from the literal alone it would end at the
  // zero byte and become "a", which is valid.
  for (const std::string& bad : {std::string("a b"), std::string("a%b"), std::string("a\"b"), std::string("a\\b"),
                                 std::string("a\x80"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(is_token_text(bad)) << bad;
  }
}

TEST(SharedRecord, CreateStampsVersionOneAndTheCurrentTime) {
  // The clock is read on both sides of the call, so updated_at can be bounded without a fake
  // clock. The bounds are inclusive because all three readings may fall in the same millisecond.
  const auto before = now_unix_ms();
  const auto record = SharedRecord::create("user", kToken);
  const auto after = now_unix_ms();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->v, 1);
  EXPECT_EQ(record->user_id, "user");
  EXPECT_EQ(record->refresh_token, kToken);
  EXPECT_GE(record->updated_at, before);
  EXPECT_LE(record->updated_at, after);
}

TEST(SharedRecord, StoredFormIsCompactJsonInFieldOrder) {
  // Filling the fields directly goes round create and its clock, which allows a fixed and even
  // negative time.
  SharedRecord record{1, "u-1", std::string(16, 'k'), -5};
  EXPECT_EQ(shared_record_to_json(record),
            R"({"v":1,"user_id":"u-1","refresh_token":"kkkkkkkkkkkkkkkk","updated_at":-5})");
  SharedRecord typical{1, std::string(36, 'a'), std::string(200, 'b'), 1700000000000};
  // The values take 36 + 200 + 13 characters; the version digit, names and punctuation add 53,
  // which makes 302. A single added space would break this.
  EXPECT_EQ(shared_record_to_json(typical).size(), 302u);
  EXPECT_EQ(read_shared_record(shared_record_to_json(typical)), typical);
}

// The optional time also says whether a record is expected. It cannot be a plain number, because 0
// is a valid outcome: a record without updated_at reads as 0.
struct ReadCase {
  const char* name;
  std::string text;
  std::optional<std::int64_t> updated_at;  // std::nullopt: no record
};

TEST(SharedRecordReader, ReadsOnlyTextsOfTheRecordsShape) {
  // These members carry no braces or commas, so a case can reorder, repeat or leave out any of
  // them.
  const std::string id = R"("user_id":"user-1")";
  const std::string tok = R"("refresh_token":"abcdefghijklmnop")";
  const std::string v = R"("v":1)";
  const std::string at = R"("updated_at":42)";
  const ReadCase cases[] = {
      {"canonical", "{" + v + "," + id + "," + tok + "," + at + "}", 42},
      {"any order, white space around", " \t\r\n{" + at + " , " + tok + "," + id + "," + v + "}\n \t\r", 42},
      {"extra member skipped whatever its value",
       "{" + v + "," + id + R"(,"x":{"v":2,"a":[1,{"v":null}]},"y":[[]],"z":null,)" + tok + "}", 0},
      {"repeated unknown member", "{" + v + "," + id + "," + tok + R"(,"x":1,"x":"a"})", 0},
      {"updated_at missing reads 0", "{" + v + "," + id + "," + tok + "}", 0},
      {"negative updated_at", "{" + v + "," + id + "," + tok + R"(,"updated_at":-7})", -7},
      {"largest updated_at", "{" + v + "," + id + "," + tok + R"(,"updated_at":9223372036854775807})", INT64_MAX},
      {"escapes decoded before the checks", R"({"v":1,"user_id":"user\u002d1","refresh_token":"abc\/defghijklmnop"})",
       0},
      {"three-element array", R"([1,"user-1","abcdefghijklmnop"])", 0},
      {"four-element array", R"([1,"user-1","abcdefghijklmnop",9])", 9},

      {"v missing", "{" + id + "," + tok + "}", std::nullopt},
      {"user_id missing", "{" + v + "," + tok + "}", std::nullopt},
      {"refresh_token missing", "{" + v + "," + id + "}", std::nullopt},
      {"v 2", R"({"v":2,)" + id + "," + tok + "}", std::nullopt},
      {"v 0", R"({"v":0,)" + id + "," + tok + "}", std::nullopt},
      {"v 1.0", R"({"v":1.0,)" + id + "," + tok + "}", std::nullopt},
      {"v 1e0", R"({"v":1e0,)" + id + "," + tok + "}", std::nullopt},
      {"v -1", R"({"v":-1,)" + id + "," + tok + "}", std::nullopt},
      {"v 257", R"({"v":257,)" + id + "," + tok + "}", std::nullopt},
      {"v as a string", R"({"v":"1",)" + id + "," + tok + "}", std::nullopt},
      {"v true", R"({"v":true,)" + id + "," + tok + "}", std::nullopt},
      {"v as an object", R"({"v":{},)" + id + "," + tok + "}", std::nullopt},
      {"repeated v with the same value", "{" + v + "," + v + "," + id + "," + tok + "}", std::nullopt},
      {"repeated user_id", "{" + v + "," + id + "," + id + "," + tok + "}", std::nullopt},
      {"repeated updated_at", "{" + v + "," + id + "," + tok + "," + at + "," + at + "}", std::nullopt},
      {"user_id as a number", R"({"v":1,"user_id":5,)" + tok + "}", std::nullopt},
      {"user_id null", R"({"v":1,"user_id":null,)" + tok + "}", std::nullopt},
      {"user_id breaks its rule", R"({"v":1,"user_id":"a.b",)" + tok + "}", std::nullopt},
      {"escape decodes to a space", R"({"v":1,"user_id":"a\u0020b",)" + tok + "}", std::nullopt},
      {"token too short", "{" + v + "," + id + R"(,"refresh_token":"abcdefghijklmno"})", std::nullopt},
      {"updated_at a fraction", "{" + v + "," + id + "," + tok + R"(,"updated_at":1.5})", std::nullopt},
      {"updated_at as a string", "{" + v + "," + id + "," + tok + R"(,"updated_at":"5"})", std::nullopt},
      {"updated_at beyond 64 bits", "{" + v + "," + id + "," + tok + R"(,"updated_at":9223372036854775808})",
       std::nullopt},
      {"second JSON value", "{" + v + "," + id + "," + tok + "} {}", std::nullopt},
      {"trailing text", "{" + v + "," + id + "," + tok + "}x", std::nullopt},
      {"form feed is not white space", "{" + v + "," + id + "," + tok + "}\f", std::nullopt},
      {"two-element array", R"([1,"user-1"])", std::nullopt},
      {"five-element array", R"([1,"user-1","abcdefghijklmnop",9,0])", std::nullopt},
      {"array out of order", R"(["user-1",1,"abcdefghijklmnop"])", std::nullopt},
      {"array with a nested value", R"([1,"user-1","abcdefghijklmnop",[9]])", std::nullopt},
      {"a bare string", R"("user-1")", std::nullopt},
      {"a bare number", "1", std::nullopt},
      {"null", "null", std::nullopt},
      {"empty text", "", std::nullopt},
      {"only white space", " \n", std::nullopt},
      {"invalid UTF-8 in a string", "{" + v + "," + id + "," + tok + ",\"x\":\"\xff\"}", std::nullopt},
      {"byte order mark before the value", "\xEF\xBB\xBF{" + v + "," + id + "," + tok + "}", std::nullopt},
      {"comment", "{" + v + "," + id + "," + tok + "}/**/", std::nullopt},
      {"cut short", "{" + v + "," + id + "," + tok, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = read_shared_record(c.text);
    // A mismatch ends the whole test here, since the lines below read both optionals and need them
    // to agree.
    ASSERT_EQ(record.has_value(), c.updated_at.has_value());
    if (!record) continue;
    EXPECT_EQ(record->v, 1);
    EXPECT_EQ(record->user_id, "user-1");
    // Only the start is compared because the tokens differ after it: the escaped case decodes to
    // abc/defghijklmnop, the others are abcdefghijklmnop.
    EXPECT_EQ(record->refresh_token.substr(0, 3), "abc");
    EXPECT_EQ(record->updated_at, *c.updated_at);
  }
}

}  // namespace
}  // namespace kevra::shared_signin
