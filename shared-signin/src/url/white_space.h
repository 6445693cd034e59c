// Trimming by the Unicode White_Space property, for addresses typed or passed by people.
#pragma once

#include <string_view>

namespace kevra::shared_signin {

// `text` without Unicode white space at either end. Bytes that are not valid UTF-8 stop the trim.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace kevra::shared_signin
