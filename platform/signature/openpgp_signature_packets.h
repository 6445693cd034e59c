// A look at the signature packets of a detached OpenPGP signature before it is verified: GPGME does
// not say which kind of document a signature was made over.
#pragma once

#include <string_view>

#include "platform/base/result.h"

namespace kevra::signature {

// Succeeds when `signature` (binary, or ASCII-armored) is a well-formed sequence of OpenPGP packets
// whose signature packets are all signatures of a binary document (type 0x00). A canonical-text
// signature (0x01) would also verify data whose line endings were changed, so it does not cover
// exactly the signed bytes. Otherwise a short reason.
Status require_binary_document_signatures(std::string_view signature);

}  // namespace kevra::signature
