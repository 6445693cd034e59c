// Runs one credential store call in a process of its own, with the environment it was given:
//   credential_probe WAIT_MS get|remove|set SECRET
// Prints "none", "value:" and the secret, "ok", or "error:" and the store's text; exits 0.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/credential_store.h"
#include "shared-signin/src/net/signin_vault.h"

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  const auto store = kevra::os::secret_service_credential_store(std::chrono::milliseconds(std::atoi(argv[1])));
  const auto names = kevra::shared_signin::shared_entry_names();
  const std::string op = argv[2];
  if (op == "get") {
    auto got = store->get(names.service, names.user);
    if (!got) {
      std::printf("error:%s\n", got.error().c_str());
    } else if (!got->has_value()) {
      std::printf("none\n");
    } else {
      std::printf("value:%s\n", (*got)->c_str());
    }
    return 0;
  }
  kevra::Status done;
  if (op == "set" && argc > 3) {
    done = store->set(names.service, names.user, argv[3]);
  } else if (op == "remove") {
    done = store->remove(names.service, names.user);
  } else {
    return 64;
  }
  if (done) {
    std::printf("ok\n");
  } else {
    std::printf("error:%s\n", done.error().c_str());
  }
  return 0;
}
