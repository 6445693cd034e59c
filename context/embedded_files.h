// The front-end files built into the program.
#pragma once

#include "platform/shell/app_context.h"

namespace kevra::context {

// The table over the built-in data: "/index.html", the placeholder page, Brotli-compressed; no
// content-security-policy hashes.
shell::EmbeddedAssetTable make_embedded_asset_table();

}  // namespace kevra::context
