// The local scheme that serves the embedded assets to the web view: pages at
// kevra://localhost/<asset path>. A page served this way is a local page for the invoke check.
#pragma once

#include <memory>
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace kevra::shell {

class EmbeddedAssetTable;

inline constexpr std::string_view kLocalScheme = "kevra";
inline constexpr std::string_view kLocalHost = "localhost";

// The address of an asset path ("index.html" or "/index.html").
std::string local_asset_address(std::string_view asset_path);

namespace detail {
// Registers the scheme on `context` (secure, so pages on it are a secure context) serving `assets`;
// the context keeps `assets` alive.
void register_local_scheme(WebKitWebContext* context, std::shared_ptr<const EmbeddedAssetTable> assets);
}  // namespace detail

}  // namespace kevra::shell
