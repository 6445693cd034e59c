#include "tests/support/shell_harness/private_trust.h"

#include "tests/support/files/file_text.h"
#include "tests/support/namespace/private_mounts.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::test {
namespace {

bool g_active = false;

}  // namespace

Status trust_in_private_mounts(const std::string& ca_file, const std::vector<std::string>& loopback_names) {
  if (Status entered = enter_private_namespaces({}); !entered) return entered;
  // The bound files stay readable through the mounts once their folder is gone, so it goes at once:
  // nothing is left behind, even by a process that ends without clean-up.
  ScopedTempDir holders("kevra-shell-trust");
  if (holders.path().empty()) return Err(std::string("cannot make a folder for the bound files"));
  if (Status s = trust_ca_file(holders.path() / "ca-certificates.crt", ca_file); !s) return s;
  std::string hosts = read_file_text("/etc/hosts") + "\n";
  for (const auto& name : loopback_names) hosts += "127.0.0.1 " + name + "\n";
  if (Status s = bind_text_over(holders.path() / "hosts", hosts, "/etc/hosts"); !s) return s;
  g_active = true;
  return {};
}

bool private_trust_active() { return g_active; }

}  // namespace kevra::test
