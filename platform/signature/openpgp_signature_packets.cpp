/*
 * Walks the packets of a detached signature and refuses it unless each signature packet is of the
 * binary document type. Armored input is first turned into packet bytes; binary input is walked as
 * given. The walk reads a packet's header, checks its length against the bytes left and jumps to
 * the next one, so it must end exactly at the last byte.
 */
#include "platform/signature/openpgp_signature_packets.h"

#include <glib.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kevra::signature {
namespace {

constexpr std::string_view kArmorBegin = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kArmorEnd = "-----END PGP SIGNATURE-----";
constexpr unsigned kSignatureTag = 2;
constexpr unsigned char kBinaryDocument = 0x00;

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The packets of an armored signature: the lines after the BEGIN line's header block (which ends at
// the first empty line) up to the checksum line or the end line, base64-decoded.
Result<std::string> dearmor(std::string_view text) {
  // The caller has already found the BEGIN text at the start of the trimmed input, which is what
  // makes the fixed-size cut below valid.
  text = trim(text);
  text.remove_prefix(kArmorBegin.size());
  const auto end = text.find(kArmorEnd);
  if (end == std::string_view::npos) return Err(std::string("unterminated armored signature"));
  text = text.substr(0, end);
  // The rest of the BEGIN line; the header lines ("Version: ...", "Comment: ...") follow it.
  const auto begin_line_end = text.find('\n');
  text = begin_line_end == std::string_view::npos ? std::string_view{} : text.substr(begin_line_end + 1);
  std::string body;
  bool in_headers = true;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::string_view line = trim(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    // Lines are dropped until the first empty one. If there is none, nothing reaches `body`, and
    // the result is the "empty armored signature" error.
    if (in_headers) {
      if (line.empty()) in_headers = false;
      continue;
    }
    if (!line.empty() && line.front() == '=') break;  // the CRC-24 checksum line
    body.append(line);
  }
  gsize size = 0;
  // GLib allocates the decoded bytes, so they are released with g_free after being copied into the
  // returned string.
  std::unique_ptr<guchar, decltype(&g_free)> decoded(g_base64_decode(body.c_str(), &size), &g_free);
  if (size == 0) return Err(std::string("empty armored signature"));
  return std::string(reinterpret_cast<const char*>(decoded.get()), size);
}

}  // namespace

Status require_binary_document_signatures(std::string_view signature) {
  std::string dearmored;
  if (trim(signature).substr(0, kArmorBegin.size()) == kArmorBegin) {
    auto packets = dearmor(signature);
    if (!packets) return Err(packets.error());
    // `dearmored` is declared outside this block because `signature` becomes a view of it and is
    // used until the function returns.
    dearmored = std::move(*packets);
    signature = dearmored;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(signature.data());
  std::size_t left = signature.size();
  bool any = false;
  while (left > 0) {
    const unsigned char first = *p;
    // The top bit is set in every packet's first byte; the next bit tells the new header format
    // from the old.
    if ((first & 0x80) == 0) return Err(std::string("malformed signature"));
    unsigned tag;
    std::uint64_t length = 0;
    std::size_t header;
    if ((first & 0x40) != 0) {  // new format
      tag = first & 0x3f;
      if (left < 2) return Err(std::string("malformed signature"));
      const unsigned char o1 = p[1];
      if (o1 < 192) {
        length = o1, header = 2;
      } else if (o1 < 224) {
        if (left < 3) return Err(std::string("malformed signature"));
        // Two-byte lengths continue where one byte stops, at 192: the bytes 193 and 10 give 256 +
        // 10 + 192 = 458.
        length = ((o1 - 192u) << 8) + p[2] + 192u, header = 3;
      } else if (o1 == 255) {
        if (left < 6) return Err(std::string("malformed signature"));
        length = (std::uint64_t{p[2]} << 24) | (p[3] << 16) | (p[4] << 8) | p[5], header = 6;
      } else {
        return Err(std::string("malformed signature"));  // partial lengths never frame a signature
      }
    } else {  // old format
      // 0x89 gives tag 2 and length type 1, so two big-endian length bytes follow: 01 33 (hex)
      // means a body of 307 bytes.
      tag = (first >> 2) & 0x0f;
      const unsigned type = first & 0x03;
      // Type 3 is a packet of indeterminate length, which gives no end to check or to jump to.
      if (type == 3) return Err(std::string("malformed signature"));
      const std::size_t bytes = std::size_t{1} << type;
      if (left < 1 + bytes) return Err(std::string("malformed signature"));
      for (std::size_t i = 0; i < bytes; ++i) length = (length << 8) | p[1 + i];
      header = 1 + bytes;
    }
    // Both branches have made sure that `left` covers the header, so the subtraction cannot wrap.
    // This test keeps the body reads and the jump inside the buffer.
    if (length > left - header) return Err(std::string("malformed signature"));
    const unsigned char* body = p + header;
    if (tag == kSignatureTag) {
      // Version 3 puts the type after a length octet; versions 4 and 5 right after the version.
      const std::size_t type_at = length > 0 && body[0] == 3 ? 2 : 1;
      // The type byte must lie inside the body: a version 3 packet needs at least 3 bytes, others
      // at least 2. An empty body is refused here too.
      if (length <= type_at) return Err(std::string("malformed signature"));
      if (body[type_at] != kBinaryDocument) return Err(std::string("signature is not over binary data"));
      any = true;
    }
    p += header + length;
    left -= header + static_cast<std::size_t>(length);
  }
  // Reached with empty input, or with well-formed packets none of which is a signature.
  if (!any) return Err(std::string("no signature"));
  return {};
}

}  // namespace kevra::signature
