// Brotli compression for tests: the program stores its embedded files compressed, so test pages
// and assets are stored the same way.
#pragma once

#include <string>
#include <string_view>

namespace kevra::test {

// `plain` compressed as a text stream with the default window, at `quality` (0 to 11; 11 is Brotli's
// default); empty if the encoder fails.
std::string brotli_compress(std::string_view plain, int quality = 11);

}  // namespace kevra::test
