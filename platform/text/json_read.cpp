#include "platform/text/json_read.h"

#include <simdjson.h>

#include <cstdint>
#include <string>

namespace kevra::text {
namespace {

using Json = nlohmann::json;

// simdjson's value in nlohmann's form. nlohmann's reader keeps the last of repeated keys and gives a
// non-negative integer as unsigned: so does this.
Json to_json(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::OBJECT: {
      Json out = Json::object();
      auto& members = out.get_ref<Json::object_t&>();
      const simdjson::dom::object object = element.get_object().value_unsafe();
      for (auto [key, value] : object) members[std::string(key)] = to_json(value);
      return out;
    }
    case Type::ARRAY: {
      Json out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      const simdjson::dom::array array = element.get_array().value_unsafe();
      for (auto value : array) items.push_back(to_json(value));
      return out;
    }
    case Type::STRING: return Json(std::string(element.get_string().value_unsafe()));
    case Type::INT64: {
      const std::int64_t value = element.get_int64().value_unsafe();
      return value >= 0 ? Json(static_cast<std::uint64_t>(value)) : Json(value);
    }
    case Type::UINT64: return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return Json(element.get_double().value_unsafe());
    case Type::BOOL: return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE: return Json(nullptr);
  }
  return Json(nullptr);
}

}  // namespace

Json read_json(std::string_view text) {
  if (text.size() >= kLargeJsonText) {
    // simdjson reads past the end of the text, so it wants a copy with room behind it.
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    auto document = parser.parse(padded);
    if (!document.error()) return to_json(document.value_unsafe());
  }
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace kevra::text
