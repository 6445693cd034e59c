// One call of an inline command through the dispatcher, answered before it returns.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "src/main/dispatcher.h"

namespace kevra::main {

struct Answer {
  bool success = false;
  std::string text;  // the JSON value, or the failure text
};

inline bool operator==(const Answer& a, const Answer& b) { return a.success == b.success && a.text == b.text; }
inline void PrintTo(const Answer& a, std::ostream* os) { *os << (a.success ? "ok " : "err ") << a.text; }

inline Answer call(const std::string& command, shell::Json args = shell::Json::object()) {
  auto answer = std::make_shared<std::optional<Answer>>();
  shell::InvokeCall c;
  c.command = command;
  c.payload = std::move(args);
  c.reply = shell::Reply([answer](bool success, std::string text) { *answer = Answer{success, std::move(text)}; });
  EXPECT_TRUE(handle_invoke(c)) << command;
  EXPECT_TRUE(answer->has_value()) << command << " answers before it returns";
  return answer->value_or(Answer{false, "no answer"});
}

}  // namespace kevra::main
