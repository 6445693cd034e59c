// Reads the Web Platform Tests URL data where it stands (outside the project), for the conformance
// test and the benchmark. Header only: it is test code, shared by two programs.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "platform/text/ascii.h"

namespace kevra::url::test_data {

inline constexpr const char* kPath = KEVRA_SOURCE_DIR "/../shared/conformance/url/urltestdata.json";

// The data holds lone surrogates ("\uD800"), which the API converts to U+FFFD before parsing; the
// JSON reader refuses them, so they are rewritten as "\uFFFD" first.
inline std::string replace_lone_surrogates(const std::string& text) {
  auto hex4 = [&](std::size_t at, unsigned* value) {
    if (at + 4 > text.size()) return false;
    *value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const int digit = text::ascii::hex_value(text[i]);
      if (digit < 0) return false;
      *value = *value * 16 + static_cast<unsigned>(digit);
    }
    return true;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    unsigned unit = 0;
    if (text[i + 1] != 'u' || !hex4(i + 2, &unit)) {
      out.append(text, i, 2);  // some other escape, kept whole so "\\u" is not misread
      ++i;
      continue;
    }
    unsigned next = 0;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 12 <= text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' && hex4(i + 8, &next) &&
        next >= 0xDC00 && next <= 0xDFFF) {
      out.append(text, i, 12);  // a proper pair
      i += 11;
    } else if (high || low) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out.append(text, i, 6);
      i += 5;
    }
  }
  return out;
}

// The array of cases and comments; none when the file is absent or unreadable.
inline std::optional<nlohmann::json> load() {
  std::ifstream file(kPath, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream raw;
  raw << file.rdbuf();
  auto data = nlohmann::json::parse(replace_lone_surrogates(raw.str()), nullptr, false);
  if (data.is_discarded() || !data.is_array()) return std::nullopt;
  return data;
}

}  // namespace kevra::url::test_data
