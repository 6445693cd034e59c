// The web context of an application: web data that persists like a browser's, in directories named
// by the application's identifier, and the local scheme.
#pragma once

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace kevra::shell {

struct AppContext;

struct WebDataDirectories {
  std::string data;   // $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>
  std::string cache;  // $XDG_CACHE_HOME/<identifier>, or ~/.cache/<identifier>
};

// Read from the environment at every call (GLib's own lookup caches its first answer).
WebDataDirectories web_data_directories(const std::string& identifier);

namespace detail {
// A new web context: cookies in SQLite, local storage and caches under the directories above, TLS
// errors failing the load, and the local scheme serving the context's assets. UI thread.
WebKitWebContext* new_web_context(const AppContext& context);
}  // namespace detail

}  // namespace kevra::shell
