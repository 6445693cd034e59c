/*
 * Checks how WebKit and GLib failures are turned into the status numbers of web_error_status. One
 * function name serves two inputs, a GError from a failed load and a set of TLS certificate flags,
 * and each has its own test. Load errors are judged by domain and code together, while certificate
 * flags can be combined and need an order of precedence.
 */
#include "src/main/web_error_status.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace kevra::main {
namespace {

namespace s = web_error_status;

TEST(WebErrorStatus, LoadErrors) {
  struct Case {
    GQuark domain;
    int code;
    int status;
  };
  // The same kind of domain appears with mapped and unmapped codes, so a rule that looked at the
  // domain alone would fail. A domain the mapping does not know ends in kUnknown.
  const Case cases[] = {
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, s::kOperationCanceled},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, s::kOperationCanceled},
      {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, s::kOperationCanceled},  // a media document
      {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_FAILED, s::kUnknown},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, s::kUnknown},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, s::kOperationCanceled},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, s::kUnknown},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, s::kHostNameNotResolved},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, s::kHostNameNotResolved},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, s::kCannotConnect},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, s::kTimeout},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, s::kConnectionReset},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, s::kConnectionAborted},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, s::kServerUnreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, s::kDisconnected},
      {G_IO_ERROR, G_IO_ERROR_FAILED, s::kUnknown},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, s::kCertificateIsInvalid},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, s::kUnknown},
      {g_quark_from_static_string("kevra-test-other-domain"), 1, s::kUnknown},
  };
  for (const auto& c : cases) {
    // The test owns each error it makes and frees it in the same round; the message text plays no
    // part in the expected status.
    GError* error = g_error_new_literal(c.domain, c.code, "x");
    EXPECT_EQ(web_error_status_for(error), c.status) << g_quark_to_string(c.domain) << " " << c.code;
    g_error_free(error);
  }
  // The cast gives the null pointer the GError type. A null error must give kUnknown and not be
  // read.
  EXPECT_EQ(web_error_status_for(static_cast<const GError*>(nullptr)), s::kUnknown);
}

TEST(WebErrorStatus, CertificateErrors) {
  EXPECT_EQ(web_error_status_for(G_TLS_CERTIFICATE_UNKNOWN_CA), s::kCertificateIsInvalid);
  EXPECT_EQ(web_error_status_for(G_TLS_CERTIFICATE_BAD_IDENTITY), s::kCertificateCommonNameIsIncorrect);
  EXPECT_EQ(web_error_status_for(G_TLS_CERTIFICATE_EXPIRED), s::kCertificateExpired);
  EXPECT_EQ(web_error_status_for(G_TLS_CERTIFICATE_NOT_ACTIVATED), s::kCertificateExpired);
  // Joining two flags yields an int in C++, hence the cast back. Revoked outranks a wrong
  // identity.
  EXPECT_EQ(web_error_status_for(
                static_cast<GTlsCertificateFlags>(G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_BAD_IDENTITY)),
            s::kCertificateRevoked);
  // A wrong identity in turn outranks an unknown issuer, so the result does not follow from
  // whichever flag is tested first by chance.
  EXPECT_EQ(web_error_status_for(
                static_cast<GTlsCertificateFlags>(G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY)),
            s::kCertificateCommonNameIsIncorrect);
}

}  // namespace
}  // namespace kevra::main
