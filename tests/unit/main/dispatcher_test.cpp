/*
 * Sends invoke calls to the dispatcher and looks at two results: the returned flag, which says
 * whether the dispatcher took the call, and the answer given through the reply. call_of builds a
 * call whose reply writes into a shared slot that the test reads afterwards. An empty slot means
 * that nobody has answered.
 */
#include "src/main/dispatcher.h"

#include <gtest/gtest.h>

#include <optional>

namespace kevra::main {
namespace {

struct Answer {
  bool success = false;
  std::string text;
};

// The slot is shared because the reply inside the call and the test both need it, and it stays in
// place when this struct is moved or copied.
struct Recorded {
  shell::InvokeCall call;
  std::shared_ptr<std::optional<Answer>> answer = std::make_shared<std::optional<Answer>>();
};

Recorded call_of(std::string command, shell::InvokePayload payload = shell::Json::object()) {
  Recorded r;
  r.call.command = std::move(command);
  r.call.payload = std::move(payload);
  // The lambda captures its own share of the slot, since a reference to r could dangle once this
  // function returns.
  auto answer = r.answer;
  r.call.reply = shell::Reply([answer](bool success, std::string text) { *answer = Answer{success, std::move(text)}; });
  return r;
}

TEST(Dispatcher, NamesWithoutABodyAreLeftToTheShellUnanswered) {
  // The three granted names no handler answers and names outside the table.
  for (const char* name : {"velk_devtools", "velk_set_options", "velk_private_window", "tts_Stop", "", "nothing"}) {
    auto r = call_of(name);
    // False together with an empty slot leaves the call open for the shell to answer.
    EXPECT_FALSE(invoke_handler_entry(r.call)) << name;
    EXPECT_FALSE(r.answer->has_value()) << name;
  }
}

TEST(Dispatcher, InlineCommandsAnswerTheirArgumentErrorsBeforeReturning) {
  struct Case {
    const char* command;
    shell::InvokePayload payload;
    const char* failure;
  };
  // The first three fail while the url argument is read: missing, of the wrong type, or sent as
  // bytes. The last two have a readable string that the address rules refuse.
  const Case cases[] = {
      {"kevra_open_app_window", shell::Json::object(),
       "invalid args `url` for command `kevra_open_app_window`: command kevra_open_app_window missing required key url"},
      {"kevra_open_app_window", shell::Json{{"url", 5}},
       "invalid args `url` for command `kevra_open_app_window`: invalid type: integer `5`, expected a string"},
      {"kevra_open_app_window", std::vector<std::uint8_t>{1},
       "invalid args `url` for command `kevra_open_app_window`: command kevra_open_app_window expected a value for key "
       "url but the IPC call used a bytes payload"},
      {"kevra_open_app_window", shell::Json{{"url", "http://x.example/"}}, "foreign host refused"},
      {"kevra_open_app_window", shell::Json{{"url", "no address"}}, "bad address"},
  };
  for (const auto& c : cases) {
    auto r = call_of(c.command, c.payload);
    EXPECT_TRUE(handle_invoke(r.call)) << c.failure;
    // The slot is read right after the call, with no waiting, so an answer that came later would
    // fail here.
    ASSERT_TRUE(r.answer->has_value()) << c.failure;
    EXPECT_FALSE((*r.answer)->success);
    EXPECT_EQ((*r.answer)->text, c.failure);
  }
  // The gate and ready commands need their calling window first.
  for (const char* name : {"kevra_gate_open", "kevra_gate_show", "kevra_app_ready"}) {
    auto r = call_of(name);
    EXPECT_TRUE(handle_invoke(r.call));
    ASSERT_TRUE(r.answer->has_value()) << name;
    EXPECT_FALSE((*r.answer)->success);
    // Only the command's name is looked for, so the rest of the message can change freely.
    EXPECT_NE((*r.answer)->text.find(name), std::string::npos);
  }
}

}  // namespace
}  // namespace kevra::main
