// The built-in application context: everything the shell application is built from.
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/shell/app_context.h"

namespace kevra::context {

// Assembles the context around `assets` in one pass. Fails only when built-in data does not parse
// (the package version, a window glob or an origin pattern): a defect of the build, not of the user.
Result<shell::AppContext, std::string> build_app_context(shell::EmbeddedAssetTable assets);

}  // namespace kevra::context
