/*
 * Feeds posted texts to read_command_message and checks what is read or that it is refused. A
 * message is a JSON array of the window's key, the command name and the arguments, with an
 * optional string of bytes after null arguments. The payload then holds either JsonArgs or the
 * byte vector.
 */
#include "platform/shell/invoke_message.h"

#include <gtest/gtest.h>

#include <string>

namespace kevra::shell {
namespace {

const std::string kKey(64, 'a');

// The rest is pasted in unescaped, so a test can write broken JSON or leave elements out: "echo"
// alone gives a two-element array.
std::string message(const std::string& rest) { return "[\"" + kKey + "\"," + rest + "]"; }

const JsonArgs& args_of(const CommandMessage& read) { return std::get<JsonArgs>(read.payload); }

// A missing key yields a marker text, so a failed comparison prints it and no null member is
// dereferenced.
std::string value(const CommandMessage& read, const std::string& key) {
  const JsonArgs::Member* member = args_of(read).find(key);
  return member ? std::string(args_of(read).value_of(*member)) : "<absent>";
}

TEST(InvokeMessage, ReadsTheCommandAndKeepsTheArgumentsAsWritten) {
  auto read = read_command_message(message(R"("echo",{"a":"x\"y","b":[1,{"c":2}],"n":-1.5,"t":true,"z":null})"), kKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->command, "echo");
  // text() keeps the escapes as posted, whereas value_of() decodes a string: the written x\"y is
  // read as x"y.
  EXPECT_EQ(args_of(*read).text(), R"({"a":"x\"y","b":[1,{"c":2}],"n":-1.5,"t":true,"z":null})");
  EXPECT_EQ(value(*read, "a"), "x\"y");
  EXPECT_EQ(args_of(*read).find("b")->kind, JsonArgs::Kind::Array);
  EXPECT_EQ(value(*read, "n"), "-1.5");
  EXPECT_EQ(value(*read, "t"), "true");
  EXPECT_EQ(value(*read, "z"), "null");
  EXPECT_EQ(value(*read, "c"), "<absent>");  // only the top level's keys

  // Arguments that are no object have no keys; a repeated key counts as its last.
  read = read_command_message(message(R"("echo", 7 )"), kKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(args_of(*read).text(), "7");
  EXPECT_EQ(value(*read, "x"), "<absent>");
  read = read_command_message(message(R"("echo",{"k":1,"k":"two"})"), kKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(value(*read, "k"), "two");
}

TEST(InvokeMessage, LoneSurrogateEscapesReadAsReplacementCharacters) {
  auto read = read_command_message(message(R"("ready\ud800",{"k\udc00":"ab\ud83d","pair":"\ud83d\ude00"})"), kKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->command, "ready\xEF\xBF\xBD");
  EXPECT_EQ(value(*read, "k\xEF\xBF\xBD"), "ab\xEF\xBF\xBD");
  EXPECT_EQ(value(*read, "pair"), "\xF0\x9F\x98\x80");
}

TEST(InvokeMessage, BytesGoAsOneCodePointPerByte) {
  auto read = read_command_message(message(R"("bytes",null,"\u0000\u0001\u007f\u0080\u00ff")"), kKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(read->payload), (std::vector<std::uint8_t>{0, 1, 127, 128, 255}));
}

TEST(InvokeMessage, LargeArgumentsReadTheSame) {
  const std::string big(100000, 'x');
  auto read = read_command_message(message(R"("echo",{"data":")" + big + R"(","esc":"a\nb"})"), kKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(value(*read, "data"), big);
  EXPECT_EQ(value(*read, "esc"), "a\nb");
  // The small reader kept per thread is not disturbed by the large one.
  read = read_command_message(message(R"("echo",{"data":"y"})"), kKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(value(*read, "data"), "y");
}

TEST(InvokeMessage, AnythingButTheApisOwnMessageIsRefused) {
  const std::string wrong_key(64, 'b');
  // The first rows break the outer form or the key, including one of equal length and one a
  // character short. The others vary the elements, such as bytes beside arguments that are not
  // null, or add text after the closing bracket.
  const std::string cases[] = {
      "",
      "echo",
      "7",
      R"({"key":")" + kKey + R"("})",
      "[\"" + wrong_key + R"(","echo",{}])",
      "[\"" + kKey.substr(1) + R"(","echo",{}])",
      R"(["","echo",{}])",
      "[7,\"echo\",{}]",
      message(R"("echo")"),
      message(R"(7,{})"),
      message(R"("echo",{},"bytes")"),
      message(R"("echo",null,7)"),
      message(R"("echo",null,"x",1)"),
      message(R"("echo",{})") + " [1]",
      message(R"("echo",{})") + "x",
      message(R"("echo",{"a":)"),
      message("\"echo\",{}") + std::string("\xFF", 1),
  };
  for (const auto& posted : cases) EXPECT_FALSE(read_command_message(posted, kKey)) << posted;
  // A window without a key takes no message at all.
  EXPECT_FALSE(read_command_message(R"(["","echo",{}])", ""));
}

}  // namespace
}  // namespace kevra::shell
