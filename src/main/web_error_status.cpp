#include "src/main/web_error_status.h"

#include <webkit2/webkit2.h>

namespace kevra::main {

namespace s = web_error_status;

namespace {

int io_error_status(int code) {
  switch (code) {
    case G_IO_ERROR_CANCELLED: return s::kOperationCanceled;
    case G_IO_ERROR_CONNECTION_REFUSED: return s::kCannotConnect;
    case G_IO_ERROR_TIMED_OUT: return s::kTimeout;
    case G_IO_ERROR_HOST_UNREACHABLE: return s::kServerUnreachable;
    case G_IO_ERROR_NETWORK_UNREACHABLE: return s::kDisconnected;
    case G_IO_ERROR_CONNECTION_CLOSED: return s::kConnectionReset;  // also G_IO_ERROR_BROKEN_PIPE
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_PARTIAL_INPUT: return s::kConnectionAborted;
    default: return s::kUnknown;
  }
}

int tls_error_status(int code) {
  switch (code) {
    case G_TLS_ERROR_BAD_CERTIFICATE: return s::kCertificateIsInvalid;
    case G_TLS_ERROR_CERTIFICATE_REQUIRED: return s::kClientCertificateContainsErrors;
    default: return s::kUnknown;
  }
}

}  // namespace

int web_error_status_for(const GError* error) {
  if (error == nullptr) return s::kUnknown;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    return error->code == WEBKIT_NETWORK_ERROR_CANCELLED ? s::kOperationCanceled : s::kUnknown;
  }
  // Loads the web view carries on itself did not fail: one that a policy decision turned into
  // something else (a download, say), and a media file, whose document the media player takes over
  // after the load committed.
  if (error->domain == WEBKIT_POLICY_ERROR &&
      error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) {
    return s::kOperationCanceled;
  }
  if (error->domain == WEBKIT_PLUGIN_ERROR && error->code == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) {
    return s::kOperationCanceled;
  }
  if (error->domain == G_RESOLVER_ERROR) return s::kHostNameNotResolved;
  if (error->domain == G_IO_ERROR) return io_error_status(error->code);
  if (error->domain == G_TLS_ERROR) return tls_error_status(error->code);
  return s::kUnknown;
}

int web_error_status_for(GTlsCertificateFlags errors) {
  if (errors & G_TLS_CERTIFICATE_REVOKED) return s::kCertificateRevoked;
  if (errors & G_TLS_CERTIFICATE_BAD_IDENTITY) return s::kCertificateCommonNameIsIncorrect;
  if (errors & (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED)) return s::kCertificateExpired;
  return s::kCertificateIsInvalid;
}

}  // namespace kevra::main
