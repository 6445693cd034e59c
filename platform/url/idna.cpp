#include "platform/url/idna.h"

#include <unicode/uidna.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/url/url_chars.h"
#include "platform/url/utf8.h"

namespace kevra::url {
namespace {

// Errors ICU always computes but the lenient processing does not ask for (CheckHyphens and
// VerifyDnsLength off).
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                         UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// One immutable processor for the whole program; ICU allows concurrent use of it.
const UIDNA* processor() {
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* p = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    return U_SUCCESS(status) ? p : nullptr;
  }();
  return idna;
}

// Fast path (the note to step 1 of domain to ASCII): ASCII without any label starting with "xn--"
// needs nothing of UTS #46 but lower case.
bool needs_unicode_processing(std::string_view domain) {
  bool label_start = true;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    const char c = domain[i];
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (label_start && i + 4 <= domain.size() && chars::equals_ignore_case(domain.substr(i, 4), "xn--")) {
      return true;
    }
    label_start = c == '.';
  }
  return false;
}

// Runs one ICU UTF-8 conversion `convert(out, capacity, info, status)` into a buffer of `capacity`
// bytes first, and once more with the size ICU asks for when that was too small. Gives the text and
// ICU's error bits, or nothing when ICU failed.
template <class Convert>
std::optional<std::pair<std::string, std::uint32_t>> convert_with_icu(std::size_t capacity, Convert convert) {
  std::string out(capacity, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length = convert(out.data(), static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return std::make_pair(std::move(out), info.errors);
  }
  return std::nullopt;
}

// UTS #46 validity criterion V4, which ICU 72 does not check: with CheckHyphens off, a label must not
// begin with "xn--". Labels are validated after Punycode decoding, so what it refuses is an "xn--"
// label of the result (ICU writes it in lower case) that decodes to a label beginning with "xn--".
bool decodes_to_xn_label(const UIDNA* idna, std::string_view ascii) {
  std::size_t start = 0;
  while (start < ascii.size()) {
    std::size_t end = ascii.find('.', start);
    if (end == std::string_view::npos) end = ascii.size();
    const std::string_view label = ascii.substr(start, end - start);
    start = end + 1;
    if (!label.starts_with("xn--")) continue;
    auto unicode = convert_with_icu(
        label.size() * 4 + 16, [&](char* out, std::int32_t capacity, UIDNAInfo* info, UErrorCode* status) {
          return uidna_labelToUnicodeUTF8(idna, label.data(), static_cast<std::int32_t>(label.size()), out, capacity,
                                          info, status);
        });
    if (!unicode) return true;
    if (chars::equals_ignore_case(std::string_view(unicode->first).substr(0, 4), "xn--")) return true;
  }
  return false;
}

// Unicode ToASCII (UTS #46 section 4.2) through ICU, with the options of domain to ASCII step 1.
std::optional<std::string> to_ascii_with_icu(std::string_view domain) {
  const UIDNA* idna = processor();
  if (idna == nullptr) return std::nullopt;
  std::string repaired;
  if (repair_utf8(domain, repaired)) domain = repaired;
  if (domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;

  auto ascii = convert_with_icu(
      domain.size() * 2 + 16, [&](char* out, std::int32_t capacity, UIDNAInfo* info, UErrorCode* status) {
        return uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()), out, capacity,
                                      info, status);
      });
  if (!ascii || (ascii->second & ~kIgnoredErrors) != 0) return std::nullopt;
  if (decodes_to_xn_label(idna, ascii->first)) return std::nullopt;
  return std::move(ascii->first);
}

}  // namespace

// Domain to ASCII with beStrict false: https://url.spec.whatwg.org/#concept-domain-to-ascii
std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // 1. Unicode ToASCII: CheckHyphens false, CheckBidi true, CheckJoiners true, UseSTD3ASCIIRules
  //    false, Transitional_Processing false, VerifyDnsLength false, IgnoreInvalidPunycode false.
  std::optional<std::string> result;
  if (needs_unicode_processing(domain)) {
    result = to_ascii_with_icu(domain);
    // 2. A failure value fails.
    if (!result) return std::nullopt;
  } else {
    // Fast path: ASCII lower case.
    result.emplace(domain);
    for (char& c : *result) c = chars::to_lower(c);
  }
  // 3.1. The empty string fails.
  if (result->empty()) return std::nullopt;
  // 3.2. A forbidden domain code point fails.
  for (char c : *result) {
    if (chars::is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  // 5. (Step 4 asserts what steps 3.1 and 3.2 ensured.)
  return result;
}

}  // namespace kevra::url
