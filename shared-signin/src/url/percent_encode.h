// Percent escapes for values carried in the hand-off address's query.
#pragma once

#include <string>
#include <string_view>

namespace kevra::shared_signin {

// Copies A-Z a-z 0-9 - . _ ~ and writes every other byte as "%" and two upper-case hex digits.
// Works on bytes: a two-byte UTF-8 character becomes two escapes; nothing is ever decoded.
std::string percent_encode_unreserved(std::string_view bytes);

}  // namespace kevra::shared_signin
