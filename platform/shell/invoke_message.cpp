#include "platform/shell/invoke_message.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/shell/page_api.h"
#include "platform/text/json_surrogates.h"

namespace kevra::shell {
namespace {

namespace od = simdjson::ondemand;

// Messages up to this size reuse one reader per thread; a larger one (an installer chunk) gets its
// own, so that its buffers do not stay behind.
constexpr std::size_t kKeptReaderSize = 64 * 1024;

std::string_view trimmed(std::string_view token) {
  while (!token.empty() &&
         (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
    token.remove_suffix(1);
  return token;
}

// The UTF-8 form of a text whose code points are all below 256, back to one byte per code point.
std::vector<std::uint8_t> bytes_of_binary_text(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<std::uint8_t>(utf8[i]);
    if (c >= 0xC0 && i + 1 < utf8.size()) {
      out.push_back(static_cast<std::uint8_t>(((c & 0x1F) << 6) | (static_cast<std::uint8_t>(utf8[++i]) & 0x3F)));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// One member's value: a string without escapes and every scalar stay where they are in the text;
// a string with escapes is decoded; an object or an array is only noted (no command reads inside).
bool read_member_value(od::value value, const char* base, JsonArgs::Member& member) {
  od::json_type type;
  if (value.type().get(type)) return false;
  const std::string_view token = trimmed(value.raw_json_token());
  switch (type) {
    case od::json_type::string: {
      member.kind = JsonArgs::Kind::String;
      if (token.size() < 2) return false;
      const std::string_view content = token.substr(1, token.size() - 2);
      if (content.find('\\') == std::string_view::npos) {
        member.at = static_cast<std::size_t>(content.data() - base);
        member.size = content.size();
        return true;
      }
      std::string_view decoded;
      if (value.get_string().get(decoded)) return false;
      member.decoded = true;
      member.text = std::string(decoded);
      return true;
    }
    case od::json_type::number: member.kind = JsonArgs::Kind::Number; break;
    case od::json_type::boolean: member.kind = JsonArgs::Kind::Boolean; break;
    case od::json_type::null: member.kind = JsonArgs::Kind::Null; break;
    case od::json_type::object: member.kind = JsonArgs::Kind::Object; return true;
    case od::json_type::array: member.kind = JsonArgs::Kind::Array; return true;
  }
  member.at = static_cast<std::size_t>(token.data() - base);
  member.size = token.size();
  return true;
}

bool read_members(od::value args, const char* base, std::vector<JsonArgs::Member>& out) {
  od::object object;
  if (args.get_object().get(object)) return false;
  for (auto field : object) {
    JsonArgs::Member member;
    std::string_view key;
    od::value value;
    if (field.unescaped_key().get(key)) return false;
    member.key = std::string(key);
    if (field.value().get(value) || !read_member_value(value, base, member)) return false;
    out.push_back(std::move(member));
  }
  return true;
}

}  // namespace

std::optional<CommandMessage> read_command_message(std::string_view posted, std::string_view key) {
  // The reader looks past the end of the text, so it gets a copy with room behind it, in which the
  // lone surrogate escapes are rewritten.
  std::string buffer(posted.size() + simdjson::SIMDJSON_PADDING, '\0');
  std::memcpy(buffer.data(), posted.data(), posted.size());
  text::replace_lone_surrogate_escapes(std::span<char>(buffer.data(), posted.size()));

  thread_local od::parser kept;
  std::optional<od::parser> own;
  od::parser& parser = posted.size() <= kKeptReaderSize ? kept : own.emplace();
  od::document document;
  if (parser.iterate(buffer.data(), posted.size(), buffer.size()).get(document)) return std::nullopt;
  od::array items;
  if (document.get_array().get(items)) return std::nullopt;

  CommandMessage message;
  std::size_t index = 0;
  std::size_t args_at = 0;
  bool args_null = false;
  std::vector<JsonArgs::Member> members;
  std::optional<std::vector<std::uint8_t>> bytes;
  for (auto item : items) {
    od::value value;
    if (item.get(value)) return std::nullopt;
    switch (index++) {
      case 0: {
        std::string_view sent_key;
        if (value.get_string().get(sent_key) || !detail::same_key(sent_key, key)) return std::nullopt;
        break;
      }
      case 1: {
        std::string_view command;
        if (value.get_string().get(command)) return std::nullopt;
        message.command = std::string(command);
        break;
      }
      case 2: {
        od::json_type type;
        if (value.type().get(type)) return std::nullopt;
        args_at = static_cast<std::size_t>(value.raw_json_token().data() - buffer.data());
        args_null = type == od::json_type::null;
        if (type == od::json_type::object && !read_members(value, buffer.data(), members)) return std::nullopt;
        break;
      }
      case 3: {
        std::string_view binary;
        if (!args_null || value.get_string().get(binary)) return std::nullopt;
        bytes = bytes_of_binary_text(binary);
        break;
      }
      default: return std::nullopt;
    }
  }
  // Nothing may follow the array.
  if (index < 3 || !document.current_location().error()) return std::nullopt;

  if (bytes) {
    message.payload = std::move(*bytes);
    return message;
  }
  const std::size_t args_end = std::string_view(buffer.data(), posted.size()).rfind(']');
  if (args_end == std::string_view::npos || args_end < args_at) return std::nullopt;
  const std::size_t args_size = trimmed(std::string_view(buffer.data() + args_at, args_end - args_at)).size();
  message.payload = JsonArgs(std::move(buffer), args_at, args_size, std::move(members));
  return message;
}

}  // namespace kevra::shell
