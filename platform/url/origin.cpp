// The origin of a URL, serialized: a tuple origin for the network schemes, "null" otherwise.
#include "platform/url/url.h"

namespace kevra::url {

// A URL's origin (https://url.spec.whatwg.org/#concept-url-origin), then its serialization as the
// origin getter gives it (https://url.spec.whatwg.org/#dom-url-origin; the serialization of an
// origin is HTML's: https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin).
// No blob URL store exists here, so "blob" takes the path's origin (the store's entry is never set).
std::string Url::origin() const {
  // "blob": a blob URL carries its creator's address in its path; only a web origin is taken from it.
  if (scheme == "blob") {
    // 1. (No blob URL entry.) 2. Parse the path.
    auto inner = parse(pathname());
    // 4. An http or https path URL gives its origin; 3, 5. otherwise an opaque origin.
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  // "ftp", "http", "https", "ws", "wss": the tuple (scheme, host, port), serialized.
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp") {
    return scheme + "://" + host_text();
  }
  // "file" and everything else: an opaque origin, serialized "null".
  return "null";
}

}  // namespace kevra::url
