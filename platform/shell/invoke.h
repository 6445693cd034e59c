// One command call of a page, as the shell hands it to the application's command handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/shell/acl.h"
#include "platform/shell/app_handle.h"
#include "platform/shell/json_args.h"
#include "platform/shell/window.h"

namespace kevra::shell {

using Json = nlohmann::json;

// Answers one call exactly once. Copies share the answer; any thread may answer.
class Reply {
 public:
  using Sink = std::function<void(bool success, std::string json_or_text)>;
  explicit Reply(Sink sink);
  Reply() = default;

  void resolve(const Json& value) const;  // the page's promise resolves with the value
  void reject(std::string text) const;    // the page's promise rejects with the text as a string
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The arguments: one JSON value (a non-object counts as an object without keys) or a byte payload.
// Calls from pages carry their JSON value as the page wrote it (JsonArgs), read a key at a time.
using InvokePayload = std::variant<Json, std::vector<std::uint8_t>, JsonArgs>;

struct InvokeCall {
  std::string command;
  std::optional<Window> window;  // the calling window; absent when the caller is no window's web view
  std::string webview_label;
  InvokePayload payload;
  Reply reply;
  std::optional<AppHandle> app;             // absent only in a call made up outside the shell
  std::vector<const CommandGrant*> grants;  // carried along, never looked at by the application
};

// Returns true when the handler took the call (it replies, now or later); false leaves the call to the
// shell, which rejects it with "Command {} not found".
using InvokeHandler = std::function<bool(InvokeCall&)>;

}  // namespace kevra::shell
