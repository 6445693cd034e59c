/*
 * Makes a test CA trusted and chosen host names resolve to loopback for this process only, by
 * binding extended copies of the system's CA bundle and hosts file over the originals in a private
 * mount namespace. The flag that tests query before they run or skip is set after the last step,
 * so a partial setup reads as inactive.
 */
#include "tests/integration/shell/private_trust.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kevra::test {
namespace {

bool g_active = false;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

Status bind_over(const std::string& content, const std::string& target) {
  char pattern[] = "/tmp/kevra-shell-bind-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) return Err(std::string("mkstemp: ") + std::strerror(errno));
  close(fd);
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the mount.
  std::ofstream(pattern, std::ios::binary | std::ios::trunc) << content;
  if (mount(pattern, target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return Err("bind " + target + ": " + std::strerror(errno));
  }
  return {};
}

}  // namespace

Status trust_in_private_mounts(const std::string& ca_file, const std::vector<std::string>& loopback_names) {
  if (geteuid() != 0) return Err(std::string("needs root"));
  // Only the calling thread changes namespace, and threads it creates later inherit it, so this
  // belongs before other threads start.
  if (unshare(CLONE_NEWNS) != 0) return Err(std::string("unshare: ") + std::strerror(errno));
  // A new namespace keeps the propagation of the mounts it copies; without this step the binds
  // could spread to the rest of the system.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Err(std::string("private mounts: ") + std::strerror(errno));
  }
  const std::string bundle = "/etc/ssl/certs/ca-certificates.crt";
  if (Status s = bind_over(read_all(bundle) + "\n" + read_all(ca_file), bundle); !s) return s;
  std::string hosts = read_all("/etc/hosts") + "\n";
  for (const auto& name : loopback_names) hosts += "127.0.0.1 " + name + "\n";
  if (Status s = bind_over(hosts, "/etc/hosts"); !s) return s;
  g_active = true;
  return {};
}

bool private_trust_active() { return g_active; }

}  // namespace kevra::test
