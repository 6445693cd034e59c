#include "platform/shell/web_data.h"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <memory>

#include "platform/os/glib_ptr.h"
#include "platform/shell/app_context.h"
#include "platform/shell/local_scheme.h"

namespace kevra::shell {
namespace {

std::string base_directory(const char* variable, const char* fallback_under_home) {
  const char* set = std::getenv(variable);
  // The XDG rules ignore a relative value.
  if (set && set[0] == '/') return set;
  const char* home = std::getenv("HOME");
  std::string base = (home && home[0]) ? home : g_get_home_dir();
  return base + "/" + fallback_under_home;
}

}  // namespace

WebDataDirectories web_data_directories(const std::string& identifier) {
  return {base_directory("XDG_DATA_HOME", ".local/share") + "/" + identifier,
          base_directory("XDG_CACHE_HOME", ".cache") + "/" + identifier};
}

namespace detail {

WebKitWebContext* new_web_context(const AppContext& context) {
  WebDataDirectories dirs = web_data_directories(context.settings.identifier);
  // Private to the user: the cookie file holds the sign-in.
  g_mkdir_with_parents(dirs.data.c_str(), 0700);
  g_mkdir_with_parents(dirs.cache.c_str(), 0700);
  os::GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", dirs.data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr));
  // A page whose certificate does not check out fails to load; nothing ever lets it through.
  webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data.get());
  std::string cookie_file = dirs.data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data.get());
  // Web processes run in WebKit's bubblewrap sandbox (off by default in this API; it works as root).
  webkit_web_context_set_sandbox_enabled(web, TRUE);
  detail::register_local_scheme(web, std::make_shared<const EmbeddedAssetTable>(context.assets));
  return web;
}

}  // namespace detail
}  // namespace kevra::shell
