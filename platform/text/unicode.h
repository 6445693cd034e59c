// Unicode helpers over UTF-8 text, backed by ICU's character properties.
//
// Invalid UTF-8: decoding follows ICU (each maximal ill-formed subsequence is one error, the next
// byte starts afresh) and reports an error as U+FFFD with `valid == false`. Such a position has no
// property of its own: it is never white space, never Grapheme_Extend, and its category is Cn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kevra::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

struct DecodedChar {
  char32_t code_point = kReplacementCharacter;  // U+FFFD for an ill-formed sequence
  std::size_t length = 0;                       // bytes consumed, at least 1 unless at the end
  bool valid = false;
};

// Decodes the character that starts at byte `pos`; length 0 at or past the end.
DecodedChar decode_utf8_at(std::string_view utf8, std::size_t pos);
// Decodes the character that ends just before byte `end`; length 0 when `end` is 0.
DecodedChar decode_utf8_before(std::string_view utf8, std::size_t end);
bool is_valid_utf8(std::string_view bytes);
// Appends the UTF-8 form of `code_point`; a surrogate or a value past U+10FFFF appends U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// The two-letter Unicode general categories.
enum class GeneralCategory {
  Lu,
  Ll,
  Lt,
  Lm,
  Lo,
  Mn,
  Mc,
  Me,
  Nd,
  Nl,
  No,
  Pc,
  Pd,
  Ps,
  Pe,
  Pi,
  Pf,
  Po,
  Sm,
  Sc,
  Sk,
  So,
  Zs,
  Zl,
  Zp,
  Cc,
  Cf,
  Cs,
  Co,
  Cn,
};

GeneralCategory general_category(char32_t code_point);
bool is_white_space(char32_t code_point);      // the White_Space property
bool is_grapheme_extend(char32_t code_point);  // the Grapheme_Extend property

// `utf8` without its leading and trailing White_Space characters (a view into the same text).
std::string_view trim_white_space(std::string_view utf8);

}  // namespace kevra::text
