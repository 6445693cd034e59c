// The offline page the main window shows in place of the web view's own error page.
#pragma once

#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

namespace kevra::main {

// "&", "<", ">" and the double quote as character references, in that order.
std::string html_escape(std::string_view text);

// `address` as a script string literal that can end neither the string nor the script element.
std::string retry_target_literal(std::string_view address);

// The whole page for a failed load with `status`, whose Retry goes back to `start_address`.
std::string offline_page_html(std::string_view title, int status, std::string_view start_address);

// From now on every failed top-level load of `view` (TLS refusals included; cancelled ones and those the
// web view handles itself, such as a media file, excepted) shows the offline page instead of WebKit's
// error page. Runs on the UI thread.
void install_offline_page(WebKitWebView* view, std::string title, std::string start_address);

}  // namespace kevra::main
