/*
 * Reads one keyed argument at a time out of a command call and words the errors for it. lookup
 * turns the JSON payload forms into the same Argument, fails for a byte payload and gives an empty
 * optional for an absent key. The typed readers then decide whether absence or null is allowed and
 * check the type, and invalid_args_text frames their failures. The call is read as const and
 * nothing is remembered between reads.
 */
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
  // Scalars carry their JSON text, so -3 reads "integer `-3`"; a string gets no backticks because
  // dump already puts it in quotes.
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    // Reached by a discarded value, which argument_of yields when the text of a page's argument
    // does not parse.
    default: return "value";
  }
}

// One argument as the commands read it: a string as a view of the call's own text, any other value
// as JSON (an object or an array by its kind alone: no command reads inside one).
struct Argument {
  // Selects the member that counts: text when true, value otherwise. For a string, value stays a
  // JSON null, so a null test must look at this flag first, as absent_or_null does.
  bool is_string = false;
  std::string_view text;
  Json value;
};

std::string describe(const Argument& argument) {
  return argument.is_string ? "string " + Json(std::string(argument.text)).dump() : describe(argument.value);
}

std::string invalid_type(const Argument& argument, std::string_view expected) {
  return "invalid type: " + describe(argument) + ", expected " + std::string(expected);
}

Argument argument_of(const Json& value) {
  // get_ref refers to the string inside the call's own JSON; a copy from get would be a temporary
  // and leave the view dangling.
  if (value.is_string()) return {true, value.get_ref<const std::string&>(), {}};
  // An empty object stands in for the real one, which spares copying its contents.
  if (value.is_object()) return {false, {}, Json::object()};
  if (value.is_array()) return {false, {}, Json::array()};
  return {false, {}, value};
}

Argument argument_of(const JsonArgs& args, const JsonArgs::Member& member) {
  switch (member.kind) {
    case JsonArgs::Kind::String: return {true, args.value_of(member), {}};
    case JsonArgs::Kind::Object: return {false, {}, Json::object()};
    case JsonArgs::Kind::Array: return {false, {}, Json::array()};
    default: return {false, {}, Json::parse(args.value_of(member), nullptr, /*allow_exceptions=*/false)};
  }
}

// The value under `key`, or none when the key is absent (a payload that is no object has no keys).
// A byte payload is the bytes-payload error.
Result<std::optional<Argument>, std::string> lookup(const InvokeCall& call, std::string_view key) {
  if (std::holds_alternative<std::vector<std::uint8_t>>(call.payload)) {
    return Err(invalid_args_text(call.command, key, bytes_payload_reason(call.command, key)));
  }
  // Empty means the key is absent. A key holding null gives a filled Argument instead, so callers
  // can tell the two apart.
  std::optional<Argument> found;
  if (const auto* args = std::get_if<JsonArgs>(&call.payload)) {
    if (const JsonArgs::Member* member = args->find(key)) found = argument_of(*args, *member);
    return found;
  }
  const Json& args = std::get<Json>(call.payload);
  if (!args.is_object()) return found;
  auto it = args.find(key);
  if (it != args.end()) found = argument_of(*it);
  return found;
}

bool absent_or_null(const std::optional<Argument>& found) {
  return !found || (!found->is_string && found->value.is_null());
}

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

namespace {

// Any JSON number, as a double; `expected` names the type the command wants.
Result<std::optional<double>, std::string> optional_number(const InvokeCall& call, std::string_view key,
                                                           std::string_view expected) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  if (absent_or_null(*found)) return std::optional<double>();
  const Argument& value = **found;
  if (value.is_string || !value.value.is_number()) {
    return Err(invalid_args_text(call.command, key, invalid_type(value, expected)));
  }
  // Integers are converted too, and beyond 2^53 they may round: 9007199254740993 becomes
  // 9007199254740992.
  return std::optional<double>(value.value.get<double>());
}

}  // namespace

Result<std::string_view, std::string> required_string_view(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  // Only an absent key ends here. A null passes on to the type check and fails as "invalid type:
  // null, expected a string".
  if (!*found) return Err(invalid_args_text(call.command, key, missing_key_reason(call.command, key)));
  const Argument& value = **found;
  if (!value.is_string) return Err(invalid_args_text(call.command, key, invalid_type(value, "a string")));
  // The view refers to the call's payload, not to the local Argument, so it outlives this
  // function.
  return value.text;
}

Result<std::string, std::string> required_string(const InvokeCall& call, std::string_view key) {
  auto text = required_string_view(call, key);
  if (!text) return Err(std::move(text).error());
  return std::string(*text);
}

Result<std::optional<std::string>, std::string> optional_string(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  if (absent_or_null(*found)) return std::optional<std::string>();
  const Argument& value = **found;
  if (!value.is_string) return Err(invalid_args_text(call.command, key, invalid_type(value, "a string")));
  return std::optional<std::string>(std::string(value.text));
}

Result<std::optional<float>, std::string> optional_f32(const InvokeCall& call, std::string_view key) {
  auto f64 = optional_number(call, key, "f32");
  if (!f64) return Err(std::move(f64).error());
  if (!*f64) return std::optional<float>();
  const double d = **f64;
  // A double beyond float's range has no float value; saturate instead of converting (undefined).
  constexpr double kMax = std::numeric_limits<float>::max();
  // The largest float is about 3.4e38, so 1e39 becomes infinity and -1e39 negative infinity, while
  // 0.1 falls through to the cast and is rounded to the nearest float.
  if (d > kMax) return std::optional<float>(std::numeric_limits<float>::infinity());
  if (d < -kMax) return std::optional<float>(-std::numeric_limits<float>::infinity());
  return std::optional<float>(static_cast<float>(d));
}

Result<std::optional<double>, std::string> optional_f64(const InvokeCall& call, std::string_view key) {
  return optional_number(call, key, "f64");
}

Result<std::optional<std::uint64_t>, std::string> optional_u64(const InvokeCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return Err(std::move(found).error());
  if (absent_or_null(*found)) return std::optional<std::uint64_t>();
  const Argument& argument = **found;
  const Json& value = argument.value;
  if (argument.is_string) return Err(invalid_args_text(call.command, key, invalid_type(argument, "u64")));
  // Must come before the signed test, since is_number_integer is true for unsigned values as well:
  // 18446744073709551615 is returned whole here but would not fit the int64_t below.
  if (value.is_number_unsigned()) return std::optional<std::uint64_t>(value.get<std::uint64_t>());
  if (value.is_number_integer()) {
    const std::int64_t signed_value = value.get<std::int64_t>();
    // Parsed text stores non-negative integers as unsigned, so this serves JSON values built in
    // code from a signed integer.
    if (signed_value >= 0) return std::optional<std::uint64_t>(static_cast<std::uint64_t>(signed_value));
    return Err(invalid_args_text(call.command, key, "invalid value: " + describe(value) + ", expected u64"));
  }
  // Floating-point numbers end here even when whole: 2.0 is refused as "floating point `2.0`",
  // whereas -1 was refused above as an invalid value, not an invalid type.
  return Err(invalid_args_text(call.command, key, invalid_type(argument, "u64")));
}

Result<Window, std::string> calling_window(const InvokeCall& call) {
  if (!call.window) {
    // No argument key is at fault here, so the text goes without the invalid_args_text frame.
    return Err("command " + call.command + " was called from web view `" + call.webview_label +
               "`, which is not a window's own");
  }
  return *call.window;
}

}  // namespace kevra::shell
