#include "context/embedded_files.h"

#include <string_view>

namespace kevra::embedded {
// dist-stub/index.html compressed at build time (context/CMakeLists.txt).
extern const std::string_view kPlaceholderPageBrotli;
}  // namespace kevra::embedded

namespace kevra::context {

shell::EmbeddedAssetTable make_embedded_asset_table() {
  return shell::EmbeddedAssetTable({{"/index.html", embedded::kPlaceholderPageBrotli}});
}

}  // namespace kevra::context
