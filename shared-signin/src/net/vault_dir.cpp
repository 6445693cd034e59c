/*
 * Works out where the vault directory lies and makes sure that it is a real directory owned by
 * this user. vault_dir only computes a path from the environment; ensure_vault_dir is what creates
 * and checks it.
 */
#include "shared-signin/src/net/vault_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/os/process.h"
#include "platform/os/temp_dir.h"
#include "platform/text/unicode.h"

namespace kevra::shared_signin {
namespace {

namespace fs = std::filesystem;

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

// The product wraps modulo 2^32. The result is part of the directory name, so another constant or
// step order would lead to a different directory.
std::uint32_t vault_name_hash(std::string_view bytes) {
  std::uint32_t hash = 0x84222325u;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x1B3u;
  }
  return hash;
}

fs::path vault_dir() {
  // A chosen directory is used as given, with no hashed name added below it.
  if (const char* chosen = non_empty_env("KEVRA_SIGNIN_DIR")) return fs::path(chosen);
  const char* runtime = non_empty_env("XDG_RUNTIME_DIR");
  const fs::path base = runtime != nullptr ? fs::path(runtime) : os::temp_dir();
  const char* home = std::getenv("HOME");
  std::string_view home_bytes = home != nullptr ? std::string_view(home) : std::string_view();
  // An unset, empty or non-UTF-8 HOME all hash as empty text, which returns the start value: the
  // name is then kevra-signin-84222325.
  if (!text::is_valid_utf8(home_bytes)) home_bytes = {};
  char name[32];
  std::snprintf(name, sizeof name, "kevra-signin-%08x", static_cast<unsigned>(vault_name_hash(home_bytes)));
  return base / name;
}

Status ensure_vault_dir(const fs::path& given) {
  // "dir/" would make lstat follow a link at "dir": check the name itself.
  fs::path dir = given;
  while (dir.has_relative_path() && !dir.has_filename()) dir = dir.parent_path();
  std::error_code error;
  const fs::path parent = dir.parent_path();
  // A bare relative name such as "vault" has no parent to create.
  if (!parent.empty()) {
    fs::create_directories(parent, error);
    if (error) return Err(error.message());
  }
  // An existing entry is accepted for now, whatever it is; the checks below decide whether it will
  // do.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Err(os::system_error_text(errno));
  struct stat info {};
  // lstat describes a link itself; stat would follow it and the link test below could never
  // succeed.
  if (lstat(dir.c_str(), &info) != 0) return Err(os::system_error_text(errno));
  if (S_ISLNK(info.st_mode)) return Err("the vault path is a symbolic link");
  if (!S_ISDIR(info.st_mode)) return Err(os::system_error_text(ENOTDIR));
  if (info.st_uid != geteuid()) return Err("the vault directory belongs to another user");
  return ok_status();
}

}  // namespace kevra::shared_signin
