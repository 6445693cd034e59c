#include "src/signin/shared_record_presence.h"

#include "shared-signin/src/net/record_store.h"

namespace kevra::signin {

bool holds_shared_record(const shared_signin::SigninVault& vault) {
  auto loaded = shared_signin::load_record(vault);
  return loaded && loaded->has_value();
}

}  // namespace kevra::signin
