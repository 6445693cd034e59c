// Quoting of texts written into page scripts as double-quoted string literals.
#pragma once

#include <string>
#include <string_view>

namespace kevra::main {

// `text` (UTF-8) as a double-quoted script string literal that reads back as the same text.
// Backslash, double quote, tab, line feed, carriage return and NUL get their short escapes; controls,
// format, private-use, unassigned, line/paragraph separators, spaces other than U+0020 and
// Grapheme_Extend characters are written as \u{hex}; everything else (letters of any script
// included) stays as it is. An ill-formed UTF-8 sequence is written as U+FFFD.
std::string script_string_literal(std::string_view text);

}  // namespace kevra::main
