#include "src/signin/maintenance_flags.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shared-signin/src/net/shared_sign_out.h"
#include "shared-signin/src/net/signin_vault.h"
#include "shared-signin/src/net/vault_dir.h"
#include "src/signin/shared_record_presence.h"

namespace kevra::signin {
namespace {

constexpr std::string_view kStateFlag = "--kevra-signin-state";
constexpr std::string_view kSignOutFlag = "--kevra-signout";

struct Answer {
  std::FILE* stream;
  std::string line;
  int exit_code;
};

bool has_flag(const std::vector<std::string>& args, std::string_view flag) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& arg) { return arg == flag; });
}

// Reads the record without the lock; a store error reads as signed out.
Answer state_answer(const shared_signin::SigninVault& vault) {
  return {stdout, holds_shared_record(vault) ? "shared sign-in: signed in\n" : "shared sign-in: signed out\n", 0};
}

Answer sign_out_answer(const shared_signin::SigninVault& vault) {
  auto removed = shared_signin::shared_sign_out(vault);
  if (!removed) return {stderr, "shared sign-in: sign-out failed (" + removed.error().word() + ")\n", 2};
  return {stdout,
          *removed ? "shared sign-in: signed out (record removed)\n" : "shared sign-in: signed out (no record)\n", 0};
}

}  // namespace

void maintenance_answer(const std::vector<std::string>& args) {
  const bool state = has_flag(args, kStateFlag);
  if (!state && !has_flag(args, kSignOutFlag)) return;
  Answer answer = [&] {
    const auto vault = shared_signin::make_signin_vault(shared_signin::vault_dir());
    return state ? state_answer(vault) : sign_out_answer(vault);
  }();
  std::fputs(answer.line.c_str(), answer.stream);
  std::fflush(answer.stream);
  std::exit(answer.exit_code);
}

}  // namespace kevra::signin
