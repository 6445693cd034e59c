#include "src/main/pages/script_string_literal.h"

#include <cstdio>

#include "platform/text/ascii.h"
#include "platform/text/unicode.h"

namespace kevra::main {

namespace {

bool needs_code_point_escape(char32_t cp) {
  using text::GeneralCategory;
  switch (text::general_category(cp)) {
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
    case GeneralCategory::Co:
    case GeneralCategory::Cn:
    case GeneralCategory::Zl:
    case GeneralCategory::Zp: return true;
    case GeneralCategory::Zs: return cp != U' ';
    default: return text::is_grapheme_extend(cp);
  }
}

void append_code_point_escape(std::string& out, char32_t cp) {
  char buffer[16];
  const int n = std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(cp));
  out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string script_string_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t pos = 0; pos < text.size();) {
    const text::DecodedChar d = text::decode_utf8_at(text, pos);
    pos += d.length;
    switch (d.code_point) {
      case U'\\': out += "\\\\"; continue;
      case U'"': out += "\\\""; continue;
      case U'\t': out += "\\t"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\0':
        // "\0" before a digit would read as a legacy octal escape (an error in strict code).
        if (pos < text.size() && text::ascii::is_digit(text[pos])) {
          append_code_point_escape(out, 0);
        } else {
          out += "\\0";
        }
        continue;
      default: break;
    }
    if (needs_code_point_escape(d.code_point)) {
      append_code_point_escape(out, d.code_point);
    } else {
      text::append_utf8(out, d.code_point);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace kevra::main
