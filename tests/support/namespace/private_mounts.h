// A test process's own view of a few system files: a mount namespace of its own, where a file of the
// test's is bound over a system file (the CA bundle, /etc/hosts), and optionally a network namespace of
// its own. Nothing done here is seen outside this process and the children it starts afterwards.
//
//   enter_private_namespaces({.network = true});   // first, while the process has one thread
//   trust_ca_file(dir / "ca-certificates.crt", authority.ca_file);
//   bind_text_over(dir / "hosts", "127.0.0.1 localhost ...\n", "/etc/hosts");
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/result.h"

namespace kevra::test {

inline constexpr const char kSystemCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";

struct PrivateNamespaceOptions {
  // Also a network namespace: loopback up, and one address on a link that leads nowhere, since name
  // resolution through GLib gives no IPv4 answer while a machine has nothing but loopback.
  bool network = false;
};

// Moves this process into a new mount namespace whose mounts are all private, so that nothing mounted
// here reaches the machine's mount table. Needs root. Call it while the process has one thread: other
// threads would stay behind in the machine's namespaces.
Status enter_private_namespaces(PrivateNamespaceOptions options);

// Writes `text` to `holder` and binds `holder` over `target`. Rewriting `holder` in place later (the
// same file, not a new one renamed over it) changes what `target` reads.
Status bind_text_over(const std::filesystem::path& holder, std::string_view text, const std::filesystem::path& target);

// The system CA bundle with the PEM file `ca_file` added, bound over the bundle through `holder`: the
// system's TLS clients (GnuTLS through glib-networking, libcurl) then trust that CA.
Status trust_ca_file(const std::filesystem::path& holder, const std::filesystem::path& ca_file);

}  // namespace kevra::test
