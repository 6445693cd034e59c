// Parses arbitrary bytes, alone and against a few bases (and against a base taken from the input
// itself), and checks that every serialized result parses again to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace {

using kevra::url::parse;
using kevra::url::Url;

void check_reparses(const kevra::Result<Url, kevra::url::ParseError>& result) {
  if (!result) return;
  const std::string href = result->href();
  // Every accessor must work on every record the parser makes.
  (void)result->origin();
  (void)result->host_text();
  (void)result->search();
  (void)result->hash();
  auto again = parse(href);
  if (!again || again->href() != href) {
    std::fprintf(stderr, "href does not reparse to itself: %s -> %s\n", href.c_str(),
                 again ? again->href().c_str() : again.error().message.c_str());
    std::abort();
  }
}

const Url& fixed_base(int which) {
  static const Url bases[] = {
      *parse("https://user:pw@app.kevra.ir:8443/app/quorvellin?standalone=1#top"),
      *parse("file:///C:/dir/file.txt"),
      *parse("sc://host/a/b"),
      *parse("mailto:someone@example.com"),
  };
  return bases[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_reparses(parse(input));
  for (int i = 0; i < 4; ++i) check_reparses(parse(input, &fixed_base(i)));

  // The first line as a base for the rest.
  const std::size_t newline = input.find('\n');
  if (newline != std::string_view::npos) {
    auto base = parse(input.substr(0, newline));
    if (base) check_reparses(parse(input.substr(newline + 1), &*base));
  }
  return 0;
}
