#include "platform/shell/local_scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <map>
#include <optional>

#include "platform/os/glib_ptr.h"
#include "platform/shell/app_context.h"

namespace kevra::shell {
namespace {

// Types of the files a front-end build holds; anything else goes by GIO's guess.
std::string mime_type_of(std::string_view path, const std::string& bytes) {
  static const std::map<std::string_view, std::string_view> kByExtension = {
      {".html", "text/html"},       {".htm", "text/html"},         {".js", "text/javascript"},
      {".mjs", "text/javascript"},  {".css", "text/css"},          {".json", "application/json"},
      {".svg", "image/svg+xml"},    {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},      {".gif", "image/gif"},         {".webp", "image/webp"},
      {".ico", "image/x-icon"},     {".wasm", "application/wasm"}, {".woff", "font/woff"},
      {".woff2", "font/woff2"},     {".ttf", "font/ttf"},          {".txt", "text/plain"},
      {".map", "application/json"},
  };
  auto dot = path.rfind('.');
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    std::string ext(path.substr(dot));
    for (auto& c : ext) c = static_cast<char>(g_ascii_tolower(c));
    auto it = kByExtension.find(ext);
    if (it != kByExtension.end()) return std::string(it->second);
  }
  gboolean uncertain = FALSE;
  os::GMallocPtr<gchar> type(g_content_type_guess(
      std::string(path).c_str(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &uncertain));
  os::GMallocPtr<gchar> mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
  return mime ? mime.get() : "application/octet-stream";
}

void finish(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
            const std::string& mime) {
  const std::size_t size = body.size();
  auto* kept = new std::string(std::move(body));
  os::GBytesPtr data(g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, kept));
  os::GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data.get()));
  os::GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  // Also as a header, so that scripts of the page see what a web server would send.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", mime.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = **static_cast<std::shared_ptr<const EmbeddedAssetTable>*>(data);
  std::optional<std::string> bytes;
  std::string path;
  // Only kevra://localhost/... names an asset.
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (uri && g_strcmp0(g_uri_get_host(uri), std::string(kLocalHost).c_str()) == 0) {
    os::GMallocPtr<gchar> decoded(g_uri_unescape_string(g_uri_get_path(uri), nullptr));
    if (decoded) {
      path = decoded.get();
      if (path.empty() || path == "/") path = "/index.html";
      bytes = assets.get(path);
    }
  }
  if (uri) g_uri_unref(uri);
  if (!bytes) {
    finish(request, 404, "Not Found", "Not Found", "text/plain");
    return;
  }
  std::string mime = mime_type_of(path, *bytes);
  finish(request, 200, "OK", std::move(*bytes), mime);
}

}  // namespace

std::string local_asset_address(std::string_view asset_path) {
  std::string out(kLocalScheme);
  out += "://";
  out += kLocalHost;
  if (asset_path.empty() || asset_path.front() != '/') out += '/';
  out += asset_path;
  return out;
}

namespace detail {

void register_local_scheme(WebKitWebContext* context, std::shared_ptr<const EmbeddedAssetTable> assets) {
  std::string scheme(kLocalScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), serve, new std::shared_ptr<const EmbeddedAssetTable>(std::move(assets)),
      [](gpointer p) { delete static_cast<std::shared_ptr<const EmbeddedAssetTable>*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace detail
}  // namespace kevra::shell
