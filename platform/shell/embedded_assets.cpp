#include <brotli/decode.h>

#include <memory>

#include "platform/shell/app_context.h"

namespace kevra::shell {

namespace {

// Decompresses a whole Brotli stream; nothing for a stream that is corrupt or cut short.
std::optional<std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::string out;
  out.resize(compressed.size() * 4 + 256);  // grown below when the page is larger
  std::size_t available_in = compressed.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::size_t written = 0;
  while (true) {
    std::size_t available_out = out.size() - written;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // bytes after the end of the stream
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: out.resize(out.size() * 2); break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the whole stream was given: it is cut short
      case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::string> EmbeddedAssetTable::get(std::string_view path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return brotli_decompress(found->second);
}

std::vector<std::string> EmbeddedAssetTable::paths() const {
  std::vector<std::string> out;
  out.reserve(files_.size());
  for (const auto& [path, bytes] : files_) out.push_back(path);
  return out;
}

const std::vector<std::string>* EmbeddedAssetTable::page_csp_hashes(std::string_view path) const {
  const auto found = page_csp_hashes_.find(path);
  return found == page_csp_hashes_.end() ? nullptr : &found->second;
}

}  // namespace kevra::shell
