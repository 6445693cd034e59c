#include "platform/os/ui_language.h"

#include <cstdlib>
#include <string>

#include "platform/text/ascii.h"

namespace kevra::os {

namespace {

struct LanguageEntry {
  std::string_view language;  // ISO 639, lower case
  LangId primary;
};

// Primary language identifiers of the languages this program is likely to meet.
constexpr LanguageEntry kLanguages[] = {
    {"ar", 0x01}, {"zh", 0x04}, {"de", 0x07}, {"en", 0x09}, {"es", 0x0A}, {"fr", 0x0C},  {"he", 0x0D},
    {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"pt", 0x16}, {"ru", 0x19},  {"tr", 0x1F},
    {"ur", 0x20}, {"fa", 0x29}, {"az", 0x2C}, {"hi", 0x39}, {"ps", 0x63}, {"prs", 0x8C}, {"ckb", 0x92},
};

struct RegionEntry {
  std::string_view language;
  std::string_view region;  // ISO 3166, upper case
  LangId id;
};

constexpr RegionEntry kRegions[] = {
    {"ar", "SA", 0x0401}, {"ar", "IQ", 0x0801}, {"ar", "EG", 0x0C01}, {"ar", "AE", 0x3801},  {"zh", "TW", 0x0404},
    {"zh", "CN", 0x0804}, {"de", "DE", 0x0407}, {"en", "US", 0x0409}, {"en", "GB", 0x0809},  {"en", "AU", 0x0C09},
    {"en", "CA", 0x1009}, {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"fr", "FR", 0x040C},  {"he", "IL", 0x040D},
    {"it", "IT", 0x0410}, {"ja", "JP", 0x0411}, {"ko", "KR", 0x0412}, {"nl", "NL", 0x0413},  {"pt", "BR", 0x0416},
    {"pt", "PT", 0x0816}, {"ru", "RU", 0x0419}, {"tr", "TR", 0x041F}, {"ur", "PK", 0x0420},  {"fa", "IR", 0x0429},
    {"az", "AZ", 0x042C}, {"hi", "IN", 0x0439}, {"ps", "AF", 0x0463}, {"prs", "AF", 0x048C}, {"ckb", "IQ", 0x0492},
};

std::string ascii_case(std::string_view s, bool upper) {
  std::string out(s);
  for (char& c : out) c = upper ? text::ascii::to_upper(c) : text::ascii::to_lower(c);
  return out;
}

// The variable's value; empty when it is unset (callers treat an empty value as unset).
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view(value);
}

}  // namespace

LangId language_id_for_locale(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));  // codeset and modifier play no part
  const std::size_t separator = locale.find_first_of("_-");
  const std::string language = ascii_case(locale.substr(0, separator), false);
  const std::string region =
      separator == std::string_view::npos ? std::string() : ascii_case(locale.substr(separator + 1), true);

  for (const RegionEntry& entry : kRegions) {
    if (entry.language == language && entry.region == region) return entry.id;
  }
  for (const LanguageEntry& entry : kLanguages) {
    if (entry.language == language) return entry.primary;
  }
  return kDefaultUiLanguage;  // also "C" and "POSIX"
}

LangId user_default_ui_language() {
  std::string_view languages = environment("LANGUAGE");
  while (!languages.empty()) {
    const std::size_t colon = languages.find(':');
    const std::string_view first = languages.substr(0, colon);
    if (!first.empty()) return language_id_for_locale(first);
    languages = colon == std::string_view::npos ? std::string_view{} : languages.substr(colon + 1);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view value = environment(name);
    if (!value.empty()) return language_id_for_locale(value);
  }
  return kDefaultUiLanguage;
}

}  // namespace kevra::os
