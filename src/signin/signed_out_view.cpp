#include "src/signin/signed_out_view.h"

#include "platform/url/url.h"

namespace kevra::signin {

std::optional<Status> clear_and_show(const shell::Window& window, std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed) {
    (void)window.clear_all_browsing_data();
    return std::nullopt;
  }
  return window.clear_browsing_data_then_navigate(*parsed);
}

}  // namespace kevra::signin
