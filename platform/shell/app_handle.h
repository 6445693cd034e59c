// The application handle: shared; its operations may be called from any thread unless a comment says
// otherwise. Every command call carries one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/runtime/async_runtime.h"
#include "platform/shell/app_context.h"
#include "platform/shell/window.h"

namespace kevra::shell {

struct AppImpl;

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppImpl> impl) : impl_(std::move(impl)) {}

  // Registers `value` under its type unless a value of that type is registered already (the first
  // stays). Gives true when this value was stored.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return manage_erased(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(value)));
  }
  // The value registered under T, or null.
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_erased(std::type_index(typeid(T))));
  }

  // Emits `event` with `payload` to every page of every window.
  Status emit(std::string_view event, const nlohmann::json& payload) const;
  // The same with the payload given as JSON text, written as it stands (for a payload whose key order
  // matters). The text must be one valid JSON value.
  Status emit_json(std::string_view event, std::string payload_json) const;
  // Asks the event loop to end with `code`; fails when the loop is gone.
  Status request_exit(int code) const;
  // Runs `fn` on the UI thread; does not wait.
  Status run_on_ui(std::function<void()> fn) const;

  std::optional<Window> get_window(std::string_view label) const;
  // Builds a window; a label already taken is an error. From any thread (waits for the UI thread).
  Result<Window, std::string> build_window(WindowConfig config) const;

  const AppContext& context() const;
  runtime::AsyncRuntime& runtime() const;

 private:
  bool manage_erased(std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> state_erased(std::type_index type) const;

  std::shared_ptr<AppImpl> impl_;
};

}  // namespace kevra::shell
