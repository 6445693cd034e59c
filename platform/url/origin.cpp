// The origin of a URL, serialized: a tuple origin for the network schemes, "null" otherwise.
#include "platform/url/url.h"

namespace kevra::url {

std::string Url::origin() const {
  if (scheme == "blob") {
    // A blob URL carries its creator's address in its path; only a web origin is taken from it.
    auto inner = parse(pathname());
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp") {
    return scheme + "://" + host_text();
  }
  return "null";
}

}  // namespace kevra::url
