// Our table of the web error statuses the offline page shows. The numbers are those of WebView2's
// COREWEBVIEW2_WEB_ERROR_STATUS, so a status reads the same on every platform the page runs on;
// WebKit's and GLib's load errors are mapped onto them here.
#pragma once

#include <gio/gio.h>

namespace kevra::main {

namespace web_error_status {
inline constexpr int kUnknown = 0;
inline constexpr int kCertificateCommonNameIsIncorrect = 1;
inline constexpr int kCertificateExpired = 2;
inline constexpr int kClientCertificateContainsErrors = 3;
inline constexpr int kCertificateRevoked = 4;
inline constexpr int kCertificateIsInvalid = 5;
inline constexpr int kServerUnreachable = 6;
inline constexpr int kTimeout = 7;
inline constexpr int kConnectionAborted = 9;
inline constexpr int kConnectionReset = 10;
inline constexpr int kDisconnected = 11;
inline constexpr int kCannotConnect = 12;
inline constexpr int kHostNameNotResolved = 13;
inline constexpr int kOperationCanceled = 14;
}  // namespace web_error_status

// The status of a failed load's error. Null counts as unknown. A load that the web view handles itself
// (cancelled, turned into a download, a media file's document) is "operation canceled".
int web_error_status_for(const GError* error);

// The status of a load refused for its server certificate.
int web_error_status_for(GTlsCertificateFlags errors);

}  // namespace kevra::main
