// Inside this test process only (its own mount namespace): the test CA trusted by the system bundle
// and extra host names in /etc/hosts, so WebKit's real TLS stack accepts the test server and resolves
// our test names. Needs root; must run before the process starts threads.
#pragma once

#include <string>
#include <vector>

#include "platform/base/result.h"

namespace kevra::test {

Status trust_in_private_mounts(const std::string& ca_file, const std::vector<std::string>& loopback_names);

// True once trust_in_private_mounts succeeded in this process.
bool private_trust_active();

}  // namespace kevra::test
