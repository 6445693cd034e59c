// The application host: the host of the built-in start address, and the test that an address is an
// https page on it.
#pragma once

#include <optional>
#include <string>

#include "platform/url/url.h"

namespace kevra::main {

// The built-in start address's host as the parser writes it (lower case, ASCII); nothing when that
// address does not parse or has no host. Parsed once.
const std::optional<std::string>& app_host();

// An https address whose host is `host` byte for byte; port, path, query and fragment are free.
bool is_https_on_host(const url::Url& address, const std::string& host);

}  // namespace kevra::main
