/*
 * Gives the calling process a mount table of its own, and on request its own network, then covers
 * system files with bind mounts. enter_private_namespaces has to run first: the later mounts stay
 * out of the machine's table only because the process has already left it. trust_ca_file composes
 * a longer CA bundle and hands it to bind_text_over, which writes the holder and mounts it.
 */
#include "tests/support/namespace/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/process.h"
#include "tests/support/files/file_text.h"
#include "tests/support/namespace/errno_text.h"

namespace kevra::test {
namespace {

Status run_ip(const std::vector<std::string>& args) {
  auto done = os::run_captured("ip", args);
  if (!done) return Err("ip: " + done.error());
  if (done->exit_status != 0) {
    std::string line = "ip";
    for (const auto& a : args) line += " " + a;
    return Err(line + " failed: " + done->stderr_bytes);
  }
  return {};
}

}  // namespace

Status enter_private_namespaces(PrivateNamespaceOptions options) {
  if (::geteuid() != 0) return Err(std::string("private namespaces need root (namespaces and bind mounts)"));
  if (::unshare(CLONE_NEWNS | (options.network ? CLONE_NEWNET : 0)) != 0) return Err(errno_text("unshare"));
  // A new mount namespace inherits the propagation of the old one, often shared, so without this
  // recursive change later binds would also appear outside.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Err(errno_text("make / private"));
  if (!options.network) return {};
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"link", "set", "lo", "up"},
                                             {"link", "add", "v0", "type", "veth", "peer", "name", "v1"},
                                             {"addr", "add", "192.0.2.1/24", "dev", "v0"},
                                             {"link", "set", "v0", "up"},
                                             {"link", "set", "v1", "up"}}) {
    if (Status done = run_ip(args); !done) return done;
  }
  return {};
}

Status bind_text_over(const std::filesystem::path& holder, std::string_view text, const std::filesystem::path& target) {
  {
    std::ofstream out(holder, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return Err("cannot write " + holder.string());
  }
  if (::mount(holder.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return Err(errno_text("bind " + holder.string() + " over " + target.string()));
  }
  return {};
}

Status trust_ca_file(const std::filesystem::path& holder, const std::filesystem::path& ca_file) {
  const std::string ca = read_file_text(ca_file);
  if (ca.empty()) return Err("cannot read the CA file " + ca_file.string());
  // The bundle is read whole before bind_text_over truncates the holder, so a second call with the
  // same holder keeps the CA added first. The line feed puts the added PEM header on its own line.
  return bind_text_over(holder, read_file_text(kSystemCaBundle) + "\n" + ca, kSystemCaBundle);
}

}  // namespace kevra::test
