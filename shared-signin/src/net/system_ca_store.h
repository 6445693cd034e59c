// The system CA bundle that libcurl verifies against, parsed once per process on a thread of its own:
// OpenSSL 3 takes some 50 ms for Debian's bundle, which would otherwise come before a client's first
// request.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace kevra::shared_signin {

// Starts the parse on its own thread, for every sign-in client of the process that trusts the system
// store; only the first call does anything. A client's request waits for a parse under way.
void start_system_ca_parse();

}  // namespace kevra::shared_signin

namespace kevra::shared_signin::detail {

// libcurl's built-in CA bundle file, or none when libcurl names none.
std::optional<std::string> default_ca_file();

class SystemCaStore;

// The parsed bundle, waiting for a parse under way (and starting one when none was). Null when the
// file could not be parsed or has changed since: libcurl then reads the file itself.
std::shared_ptr<const SystemCaStore> system_ca_store();

// Has the transfer verify against `store` in place of reading the bundle file. False when this libcurl
// cannot hand over its TLS set-up; the transfer's options are then unchanged.
bool verify_with(CURL* easy, const SystemCaStore& store);

}  // namespace kevra::shared_signin::detail
