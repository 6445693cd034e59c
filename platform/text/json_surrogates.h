// JSON texts written by a script engine carry a lone UTF-16 surrogate of a string as an escape
// ("\ud800"), which has no UTF-8 form: our JSON reader refuses the whole text for it. The web view
// turns page text into UTF-8 with U+FFFD in place of each lone surrogate; this does the same here.
#pragma once

#include <span>
#include <string_view>

namespace kevra::text {

// Whether the JSON text holds a "\uXXXX" escape of a surrogate that is not half of a high-low pair.
bool has_lone_surrogate_escape(std::string_view json);

// Rewrites, in place, every such escape into "\ufffd" (the same length). Escapes of pairs, other
// escapes and text outside strings stay as they are.
void replace_lone_surrogate_escapes(std::span<char> json);

}  // namespace kevra::text
