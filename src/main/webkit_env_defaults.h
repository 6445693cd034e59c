// Environment switches of the WebKitGTK web view, set before anything of the web view exists.
#pragma once

namespace kevra::main {

// The variables the web view reads for its renderer; each gets "1" only when it is not set at all.
inline constexpr const char* kWebkitEnvDefaults[] = {"WEBKIT_DISABLE_DMABUF_RENDERER",
                                                     "WEBKIT_DISABLE_COMPOSITING_MODE"};

// Sets each of kWebkitEnvDefaults to "1" when unset; a set variable keeps its value, even an empty
// one. Processes started later inherit the result.
void apply_webkit_env_defaults();

}  // namespace kevra::main
