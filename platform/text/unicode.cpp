/*
 * Puts ICU's UTF-8 macros and property tables behind functions that take string views and code
 * points. Two decoders, one forward and one backward, report the bytes they consumed, and callers
 * move by that length: validation uses the forward one, trimming uses both. The property functions
 * check the range of a code point before handing it to ICU, whose UChar32 is signed.
 */
#include "platform/text/unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace kevra::text {

namespace {

bool in_code_space(char32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

}  // namespace

DecodedChar decode_utf8_at(std::string_view utf8, std::size_t pos) {
  if (pos >= utf8.size()) return {kReplacementCharacter, 0, false};
  // A character is at most four bytes: decode within a small window so ICU's 32-bit indices suffice.
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data() + pos);
  const auto window = static_cast<std::int32_t>(std::min<std::size_t>(utf8.size() - pos, U8_MAX_LENGTH));
  std::int32_t i = 0;
  UChar32 c = 0;
  // U8_NEXT advances `i` past the character or the ill-formed bytes and makes `c` negative on
  // error, so a caller can step over bad input by the returned length.
  U8_NEXT(s, i, window, c);
  const auto consumed = static_cast<std::size_t>(i);
  if (c < 0) return {kReplacementCharacter, consumed, false};
  return {static_cast<char32_t>(c), consumed, true};
}

DecodedChar decode_utf8_before(std::string_view utf8, std::size_t end) {
  if (end == 0 || end > utf8.size()) return {kReplacementCharacter, 0, false};
  // The window may begin inside an earlier character; this is harmless, as U8_PREV works backward
  // from the end.
  const std::size_t first = end - std::min<std::size_t>(end, U8_MAX_LENGTH);
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data() + first);
  auto i = static_cast<std::int32_t>(end - first);
  UChar32 c = 0;
  U8_PREV(s, 0, i, c);
  // U8_PREV leaves `i` at the start of the character. For a one-byte letter followed by a
  // three-byte character and `end` 4, `i` goes from 4 to 1 and 3 bytes are consumed.
  const auto consumed = end - first - static_cast<std::size_t>(i);
  if (c < 0) return {kReplacementCharacter, consumed, false};
  return {static_cast<char32_t>(c), consumed, true};
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const DecodedChar d = decode_utf8_at(bytes, pos);
    // Tests the flag and not the code point, since a U+FFFD properly encoded in the text is valid.
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t code_point) {
  // Must come before the append: U8_APPEND_UNSAFE checks neither the range nor surrogates.
  if (!in_code_space(code_point)) code_point = kReplacementCharacter;
  char buffer[U8_MAX_LENGTH];
  std::int32_t n = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(buffer), n, static_cast<UChar32>(code_point));
  out.append(buffer, static_cast<std::size_t>(n));
}

GeneralCategory general_category(char32_t code_point) {
  // Compared while still unsigned; a very large value would turn negative in the cast below.
  if (code_point > 0x10FFFF) return GeneralCategory::Cn;
  switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(code_point)))) {
    case U_UPPERCASE_LETTER: return GeneralCategory::Lu;
    case U_LOWERCASE_LETTER: return GeneralCategory::Ll;
    case U_TITLECASE_LETTER: return GeneralCategory::Lt;
    case U_MODIFIER_LETTER: return GeneralCategory::Lm;
    case U_OTHER_LETTER: return GeneralCategory::Lo;
    case U_NON_SPACING_MARK: return GeneralCategory::Mn;
    case U_COMBINING_SPACING_MARK: return GeneralCategory::Mc;
    case U_ENCLOSING_MARK: return GeneralCategory::Me;
    case U_DECIMAL_DIGIT_NUMBER: return GeneralCategory::Nd;
    case U_LETTER_NUMBER: return GeneralCategory::Nl;
    case U_OTHER_NUMBER: return GeneralCategory::No;
    case U_CONNECTOR_PUNCTUATION: return GeneralCategory::Pc;
    case U_DASH_PUNCTUATION: return GeneralCategory::Pd;
    case U_START_PUNCTUATION: return GeneralCategory::Ps;
    case U_END_PUNCTUATION: return GeneralCategory::Pe;
    case U_INITIAL_PUNCTUATION: return GeneralCategory::Pi;
    case U_FINAL_PUNCTUATION: return GeneralCategory::Pf;
    case U_OTHER_PUNCTUATION: return GeneralCategory::Po;
    case U_MATH_SYMBOL: return GeneralCategory::Sm;
    case U_CURRENCY_SYMBOL: return GeneralCategory::Sc;
    case U_MODIFIER_SYMBOL: return GeneralCategory::Sk;
    case U_OTHER_SYMBOL: return GeneralCategory::So;
    case U_SPACE_SEPARATOR: return GeneralCategory::Zs;
    case U_LINE_SEPARATOR: return GeneralCategory::Zl;
    case U_PARAGRAPH_SEPARATOR: return GeneralCategory::Zp;
    case U_CONTROL_CHAR: return GeneralCategory::Cc;
    case U_FORMAT_CHAR: return GeneralCategory::Cf;
    case U_SURROGATE: return GeneralCategory::Cs;
    case U_PRIVATE_USE_CHAR: return GeneralCategory::Co;
    // Unassigned code points arrive here, as U_UNASSIGNED has no case of its own.
    default: return GeneralCategory::Cn;
  }
}

bool is_white_space(char32_t code_point) {
  return code_point <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE);
}

bool is_grapheme_extend(char32_t code_point) {
  return code_point <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_GRAPHEME_EXTEND);
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  // An ill-formed sequence ends the trimming on either side and stays in the result.
  while (begin < utf8.size()) {
    const DecodedChar d = decode_utf8_at(utf8, begin);
    if (!d.valid || !is_white_space(d.code_point)) break;
    begin += d.length;
  }
  std::size_t end = utf8.size();
  // Text that is all white space has `begin` at its end already, so this loop is skipped and the
  // result is empty.
  while (end > begin) {
    const DecodedChar d = decode_utf8_before(utf8, end);
    // The backward decoder sees the whole text, including what was trimmed in front, so the length
    // test keeps `end` from passing `begin` and the final subtraction from wrapping.
    if (!d.valid || d.length > end - begin || !is_white_space(d.code_point)) break;
    end -= d.length;
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace kevra::text
