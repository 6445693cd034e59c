#include "src/signin/signed_out_check.h"

#include "shared-signin/src/net/signout_stamp.h"
#include "shared-signin/src/net/vault_dir.h"
#include "src/signin/signed_out_view.h"
#include "src/signin/signin_log.h"
#include "src/signin/signin_switch.h"

namespace kevra::signin {

bool check_signed_out_elsewhere(const shell::Window& main_window, std::string_view start_address) {
  // The directory is looked up each time, as every other shell of the family does.
  const auto stamp = shared_signin::read_signed_out_at(shared_signin::vault_dir());
  if (stamp > last_seen_signed_out_at().load()) {
    last_seen_signed_out_at().exchange(stamp);
    log_signin("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    if (auto navigated = clear_and_show(main_window, start_address)) return navigated->ok();
  }
  // Gone means the window no longer exists; one still loading its first page has no address yet and
  // is checked again next time.
  return main_window.is_open();
}

}  // namespace kevra::signin
