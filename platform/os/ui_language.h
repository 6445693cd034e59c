// The user's interface language as a Windows-style language identifier (LANGID): the primary
// language in the low 10 bits, the sublanguage (region) above. Linux has no such call; the identifier
// comes from the user's locale settings instead.
#pragma once

#include <cstdint>
#include <string_view>

namespace kevra::os {

using LangId = std::uint16_t;

// English (United States): for "C", "POSIX", an empty setting or a language the table does not know.
inline constexpr LangId kDefaultUiLanguage = 0x0409;

// The identifier for one locale name such as "fa_IR.UTF-8@calendar", "fa" or "prs-AF". A known
// language with an unknown or absent region gives the language's neutral identifier (region 0).
LangId language_id_for_locale(std::string_view locale);

// The user's default interface language, from the first of LANGUAGE (its first non-empty entry),
// LC_ALL, LC_MESSAGES and LANG that is set and not empty.
LangId user_default_ui_language();

}  // namespace kevra::os
