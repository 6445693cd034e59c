// The strict reading of a stored shared record, shared by every shell of the family.
#pragma once

#include <optional>
#include <string_view>

#include "shared-signin/src/net/shared_record.h"

namespace kevra::shared_signin {

// The record a stored text holds, or none when the text is not exactly one JSON value of the record's
// shape (an object with the members in any order, or an array of three or four values) or when the
// values break the record's rules. "updated_at" is taken as stored (0 when absent).
std::optional<SharedRecord> read_shared_record(std::string_view text);

}  // namespace kevra::shared_signin
