/*
 * Checks how a command's arguments are read from an invoke call and what failure text a bad
 * argument gives. The string and number tests pass JSON texts through read_both, which runs one
 * reader on two calls: one built by page_call from a full command message, the other by call_with
 * from a parsed Json value. The two must agree before the test looks at the result itself. Byte
 * payloads and the missing calling window have no such pair, so those tests build their call
 * directly. The failure texts are compared in full, so the argument name, command name and wording
 * are all fixed here.
 */
#include "platform/shell/invoke_args.h"

#include <gtest/gtest.h>

#include "platform/shell/invoke_message.h"

namespace kevra::shell {
namespace {

// Fills in only the command and the payload; every other field of the call keeps its default, so a
// test that needs one, such as webview_label, sets it afterwards.
InvokeCall call_with(InvokePayload payload, std::string command = "tts_speak") {
  InvokeCall call;
  call.command = std::move(command);
  call.payload = std::move(payload);
  return call;
}

// The call as a page makes it: the arguments as the page wrote them, read from the API's message.
InvokeCall page_call(const char* json, std::string command) {
  // The same key goes into the message and to the reader as the expected one, so the two match.
  const std::string key(64, 'k');
  // The JSON text is spliced in unparsed as the third array element, so a number such as 1e300
  // reaches the reader with its spelling intact.
  auto read = read_command_message("[\"" + key + "\",\"" + command + "\"," + json + "]", key);
  EXPECT_TRUE(read) << json;
  // A failed read has already been recorded by the EXPECT above; the default payload lets the test
  // go on without dereferencing an empty result.
  return call_with(read ? std::move(read->payload) : InvokePayload(), std::move(command));
}

// Reads the arguments of a page's call and of the same call built in code: both give the same.
template <class Read>
auto read_both(const char* json, const std::string& command, Read read) {
  // Both helpers take the command by value, so the string is still whole for the second call.
  auto page = read(page_call(json, command));
  auto code = read(call_with(Json::parse(json), command));
  // Agreement on success is checked first, because value() and error() may only be compared when
  // both sides have one. If one side succeeds and the other fails, this line alone reports it.
  EXPECT_EQ(page.ok(), code.ok()) << json;
  if (page.ok() && code.ok()) {
    EXPECT_EQ(page.value(), code.value()) << json;
  } else if (!page.ok() && !code.ok()) {
    EXPECT_EQ(page.error(), code.error()) << json;
  }
  // Only the page's result is returned; the checks above have compared it with the other one.
  return page;
}

// Takes the JSON now and the reader later, so a test can write call_with_json(json)(reader). The
// command is fixed to tts_speak, which is why the expected texts name it. The lambda keeps only
// the pointer, so the JSON text must outlive it; string literals do.
auto call_with_json(const char* json) {
  return [json](auto read) { return read_both(json, "tts_speak", read); };
}

TEST(InvokeArgs, RequiredString) {
  struct Case {
    const char* json;
    const char* expected;  // the value, or the failure text
    bool ok;
  };
  // A missing key, differing capitals ("Text") and a payload that is not an object give the same
  // "missing required key" text, while a present value of the wrong type is named by its type. An
  // empty string counts as present.
  const Case cases[] = {
      {R"({"text":"salaam"})", "salaam", true},
      {R"({"text":""})", "", true},
      {R"({"Text":"x","other":1})",
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key text", false},
      {R"([1,2])", "invalid args `text` for command `tts_speak`: command tts_speak missing required key text", false},
      {R"("text")", "invalid args `text` for command `tts_speak`: command tts_speak missing required key text", false},
      {R"({"text":null})", "invalid args `text` for command `tts_speak`: invalid type: null, expected a string", false},
      {R"({"text":5})", "invalid args `text` for command `tts_speak`: invalid type: integer `5`, expected a string",
       false},
      {R"({"text":true})",
       "invalid args `text` for command `tts_speak`: invalid type: boolean `true`, expected a string", false},
      {R"({"text":["a"]})", "invalid args `text` for command `tts_speak`: invalid type: sequence, expected a string",
       false},
      {R"({"text":{}})", "invalid args `text` for command `tts_speak`: invalid type: map, expected a string", false},
  };
  for (const auto& c : cases) {
    auto got = read_both(c.json, "tts_speak", [](const InvokeCall& call) { return required_string(call, "text"); });
    // Must stop the test on a mismatch, since the next line picks value() or error() by c.ok.
    ASSERT_EQ(got.ok(), c.ok) << c.json;
    EXPECT_EQ(c.ok ? got.value() : got.error(), c.expected) << c.json;
  }
}

TEST(InvokeArgs, OptionalStringTreatsNullAndAbsenceAlike) {
  const auto lang = [](const InvokeCall& call) { return optional_string(call, "lang"); };
  // The read succeeds and holds an empty optional: absence is a valid answer here, not a failure.
  EXPECT_EQ(call_with_json(R"({})")(lang).value(), std::nullopt);
  EXPECT_EQ(call_with_json(R"({"lang":null})")(lang).value(), std::nullopt);
  EXPECT_EQ(call_with_json(R"({"lang":"fa"})")(lang).value(), "fa");
  auto wrong = call_with_json(R"({"lang":1.5})")(lang);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "invalid args `lang` for command `tts_speak`: invalid type: floating point `1.5`, expected a string");
}

TEST(InvokeArgs, OptionalF64TakesAnyNumberAndNamesItsType) {
  auto f = [](const char* json) {
    return read_both(json, "kevra_window_ctl", [](const InvokeCall& call) { return optional_f64(call, "width"); });
  };
  EXPECT_EQ(f(R"({})").value(), std::nullopt);
  EXPECT_EQ(f(R"({"width":null})").value(), std::nullopt);
  // The first value() opens the result, the second the optional inside it.
  EXPECT_EQ(f(R"({"width":640.5})").value().value(), 640.5);
  EXPECT_EQ(f(R"({"width":-3})").value().value(), -3.0);
  // 2^64 - 1 has no exact double, so the reader's value and the literal both round to 2^64 and
  // compare equal.
  EXPECT_EQ(f(R"({"width":18446744073709551615})").value().value(), 18446744073709551615.0);
  EXPECT_EQ(f(R"({"width":"800"})").error(),
            "invalid args `width` for command `kevra_window_ctl`: invalid type: string \"800\", expected f64");
  EXPECT_EQ(f(R"({"width":true})").error(),
            "invalid args `width` for command `kevra_window_ctl`: invalid type: boolean `true`, expected f64");
}

TEST(InvokeArgs, OptionalF32TakesAnyNumber) {
  auto f = [](const char* json) {
    return call_with_json(json)([](const InvokeCall& call) { return optional_f32(call, "rate"); });
  };
  EXPECT_EQ(f(R"({})").value(), std::nullopt);
  EXPECT_EQ(f(R"({"rate":null})").value(), std::nullopt);
  EXPECT_FLOAT_EQ(f(R"({"rate":1.5})").value().value(), 1.5f);
  EXPECT_FLOAT_EQ(f(R"({"rate":3})").value().value(), 3.0f);
  EXPECT_FLOAT_EQ(f(R"({"rate":-2})").value().value(), -2.0f);
  // 1e300 fits a double but lies far above the largest float, about 3.4e38. It becomes infinity
  // instead of a failure.
  EXPECT_EQ(f(R"({"rate":1e300})").value().value(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(f(R"({"rate":"fast"})").error(),
            "invalid args `rate` for command `tts_speak`: invalid type: string \"fast\", expected f32");
}

TEST(InvokeArgs, OptionalU64RefusesNegativeAndFractionalNumbers) {
  auto u = [](const char* json) {
    return read_both(json, "kevra_update_begin", [](const InvokeCall& call) { return optional_u64(call, "total"); });
  };
  EXPECT_EQ(u(R"({})").value(), std::nullopt);
  EXPECT_EQ(u(R"({"total":null})").value(), std::nullopt);
  EXPECT_EQ(u(R"({"total":0})").value(), 0u);
  // The largest u64 must come back exactly, which a detour through a double would not allow.
  EXPECT_EQ(u(R"({"total":18446744073709551615})").value(), UINT64_MAX);
  EXPECT_EQ(u(R"({"total":-1})").error(),
            "invalid args `total` for command `kevra_update_begin`: invalid value: integer `-1`, expected u64");
  EXPECT_EQ(u(R"({"total":2.5})").error(),
            "invalid args `total` for command `kevra_update_begin`: invalid type: floating point `2.5`, expected u64");
  EXPECT_FALSE(u(R"({"total":18446744073709551616})"));  // past the range: read as a float
  // A value built in code as a signed but non-negative integer is still a valid size.
  EXPECT_EQ(optional_u64(call_with(Json{{"total", std::int64_t{7}}}), "total").value(), 7u);
}

// The optional readers fail too: with a bytes payload there are no keys to look up, and this is
// not treated as an absent argument.
TEST(InvokeArgs, BytePayloadFailsEveryKeyedArgument) {
  const auto call = call_with(std::vector<std::uint8_t>{1, 2, 3}, "kevra_update_chunk");
  const std::string expected =
      "invalid args `data` for command `kevra_update_chunk`: command kevra_update_chunk expected a value for "
      "key data but the IPC call used a bytes payload";
  EXPECT_EQ(required_string(call, "data").error(), expected);
  EXPECT_EQ(optional_string(call, "data").error(), expected);
  EXPECT_EQ(optional_f32(call, "data").error(), expected);
  EXPECT_EQ(optional_u64(call, "data").error(), expected);
}

TEST(InvokeArgs, CallingWindowIsRequired) {
  auto call = call_with(Json::object(), "kevra_gate_show");
  // No window stands behind this label. The check asks only that the failure names the command,
  // leaving the rest of the wording free.
  call.webview_label = "orphan";
  auto window = calling_window(call);
  ASSERT_FALSE(window);
  EXPECT_NE(window.error().find("kevra_gate_show"), std::string::npos);
}

}  // namespace
}  // namespace kevra::shell
