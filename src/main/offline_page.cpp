#include "src/main/offline_page.h"

#include <webkit2/webkit2.h>

#include <array>
#include <utility>

#include "src/main/pages/script_string_literal.h"
#include "src/main/web_error_status.h"

namespace kevra::embedded {
extern const std::string_view kOfflinePageTemplate;
}

namespace kevra::main {

namespace {

// Fills "{{NAME}}" placeholders in one pass, so a value that looks like a placeholder stays as it is.
std::string fill_template(std::string_view page,
                          const std::array<std::pair<std::string_view, std::string>, 3>& values) {
  std::string out;
  out.reserve(page.size() + 512);
  size_t at = 0;
  while (at < page.size()) {
    size_t open = page.find("{{", at);
    if (open == std::string_view::npos) break;
    size_t close = page.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    std::string_view name = page.substr(open + 2, close - open - 2);
    out.append(page.substr(at, open - at));
    bool known = false;
    for (const auto& [key, value] : values) {
      if (key == name) {
        out.append(value);
        known = true;
      }
    }
    if (!known) out.append(page.substr(open, close + 2 - open));
    at = close + 2;
  }
  out.append(page.substr(at));
  return out;
}

struct Captured {
  std::string title;
  std::string start_address;
};

void show_offline_page(WebKitWebView* view, const Captured& captured, int status, const char* failing_uri) {
  const std::string html = offline_page_html(captured.title, status, captured.start_address);
  // Shown as the content of the failed address, as WebKit does for its own error page, so that the
  // back-forward list and a reload still refer to that address.
  webkit_web_view_load_alternate_html(view, html.c_str(), failing_uri, nullptr);
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, const gchar* failing_uri, GError* error, gpointer data) {
  const int status = web_error_status_for(error);
  // A cancelled load, and one the web view handles itself, leaves the page as it is.
  if (status != web_error_status::kOperationCanceled) {
    show_offline_page(view, *static_cast<const Captured*>(data), status, failing_uri);
  }
  return TRUE;  // WebKit's own error page stays off, also for a cancelled load
}

// The certificate is never accepted: the load stays failed and the offline page says why.
gboolean on_load_failed_with_tls_errors(WebKitWebView* view, const gchar* failing_uri, GTlsCertificate*,
                                        GTlsCertificateFlags errors, gpointer data) {
  show_offline_page(view, *static_cast<const Captured*>(data), web_error_status_for(errors), failing_uri);
  return TRUE;
}

void free_captured(gpointer data, GClosure*) { delete static_cast<Captured*>(data); }

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string retry_target_literal(std::string_view address) {
  const std::string literal = script_string_literal(address);
  std::string out;
  out.reserve(literal.size());
  for (char c : literal) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string offline_page_html(std::string_view title, int status, std::string_view start_address) {
  const std::string detail = "کدِ خطا · error " + std::to_string(status);
  return fill_template(embedded::kOfflinePageTemplate, {{{"TITLE", html_escape(title)},
                                                         {"DETAIL", html_escape(detail)},
                                                         {"RETRY_TARGET", retry_target_literal(start_address)}}});
}

void install_offline_page(WebKitWebView* view, std::string title, std::string start_address) {
  if (view == nullptr) return;
  g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), new Captured{title, start_address},
                        free_captured, GConnectFlags{});
  g_signal_connect_data(view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors),
                        new Captured{std::move(title), std::move(start_address)}, free_captured, GConnectFlags{});
}

}  // namespace kevra::main
