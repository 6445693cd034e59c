/*
 * Compresses a buffer with one call to Brotli's one-shot encoder, into a string sized for the
 * worst case and then cut to the length written.
 */
#include "tests/support/brotli/brotli_compress.h"

#include <brotli/encode.h>

#include <cstdint>

namespace kevra::test {

std::string brotli_compress(std::string_view plain, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
  // Room in `out` before the call, bytes written after it.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace kevra::test
