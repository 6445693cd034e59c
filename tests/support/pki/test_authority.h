// Test certificates made at run time with the openssl tool: a CA of the test's own and one server
// certificate it signed. Whether the CA is trusted is up to the test (a client's extra CA file, or
// the system bundle in a private mount namespace).
#pragma once

#include <string>
#include <vector>

#include "platform/base/result.h"

namespace kevra::test {

struct TestAuthority {
  std::string ca_file;    // the CA's certificate (PEM)
  std::string cert_file;  // the server's certificate (PEM), signed by that CA
  std::string key_file;   // the server's private key (PEM)
};

// Makes, in the existing folder `dir`, a CA whose common name is `ca_name` and a server certificate
// for `names`: host names (a leading "*." for a wildcard) and IPv4 addresses; the first name is also
// its common name. Files are named after `ca_name`, so one folder can hold several authorities. The
// certificates are valid for a few days: long enough for any test run.
Result<TestAuthority, std::string> make_test_authority(const std::string& dir, const std::string& ca_name,
                                                       const std::vector<std::string>& names);

}  // namespace kevra::test
