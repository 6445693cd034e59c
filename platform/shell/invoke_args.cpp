#include "platform/shell/invoke_args.h"

#include <limits>

namespace kevra::shell {

namespace {

std::string missing_key_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

// How the JSON reader names a value it did not expect.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

// The value under `key`, or null when the key is absent (a payload that is no object has no keys).
// A byte payload is the bytes-payload error.
Result<const Json*, std::string> lookup(const InvokeCall& call, std::string_view key) {
  if (std::holds_alternative<std::vector<std::uint8_t>>(call.payload)) {
    return Err(invalid_args_text(call.command, key, bytes_payload_reason(call.command, key)));
  }
  const Json& args = std::get<Json>(call.payload);
  const Json* absent = nullptr;
  if (!args.is_object()) return absent;
  auto it = args.find(key);
  if (it == args.end()) return absent;
  return &*it;
}

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

Result<std::string_view, std::string> required_string_view(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  const Json* value = *found;
  if (value == nullptr) return Err(invalid_args_text(call.command, key, missing_key_reason(call.command, key)));
  if (!value->is_string()) return Err(invalid_args_text(call.command, key, invalid_type(*value, "a string")));
  return std::string_view(value->get_ref<const std::string&>());
}

Result<std::string, std::string> required_string(const InvokeCall& call, std::string_view key) {
  auto text = required_string_view(call, key);
  if (!text) return Err(std::move(text).error());
  return std::string(*text);
}

Result<std::optional<std::string>, std::string> optional_string(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  const Json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return Err(invalid_args_text(call.command, key, invalid_type(*value, "a string")));
  return std::optional<std::string>(value->get<std::string>());
}

Result<std::optional<float>, std::string> optional_f32(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  const Json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<float>();
  if (!value->is_number()) return Err(invalid_args_text(call.command, key, invalid_type(*value, "f32")));
  const double d = value->get<double>();
  // A double beyond float's range has no float value; saturate instead of converting (undefined).
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d > kMax) return std::optional<float>(std::numeric_limits<float>::infinity());
  if (d < -kMax) return std::optional<float>(-std::numeric_limits<float>::infinity());
  return std::optional<float>(static_cast<float>(d));
}

Result<std::optional<double>, std::string> optional_f64(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  const Json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<double>();
  if (!value->is_number()) return Err(invalid_args_text(call.command, key, invalid_type(*value, "f64")));
  return std::optional<double>(value->get<double>());
}

Result<std::optional<std::uint64_t>, std::string> optional_u64(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  const Json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<std::uint64_t>();
  if (value->is_number_unsigned()) return std::optional<std::uint64_t>(value->get<std::uint64_t>());
  if (value->is_number_integer()) {
    const std::int64_t signed_value = value->get<std::int64_t>();
    if (signed_value >= 0) return std::optional<std::uint64_t>(static_cast<std::uint64_t>(signed_value));
    return Err(invalid_args_text(call.command, key, "invalid value: " + describe(*value) + ", expected u64"));
  }
  return Err(invalid_args_text(call.command, key, invalid_type(*value, "u64")));
}

Result<Window, std::string> calling_window(const InvokeCall& call) {
  if (!call.window) {
    return Err("command " + call.command + " was called from web view `" + call.webview_label +
               "`, which is not a window's own");
  }
  return *call.window;
}

}  // namespace kevra::shell
