// The percent-encode sets of the URL Standard, percent-encoding of UTF-8 bytes and percent-decoding.
#pragma once

#include <string>
#include <string_view>

namespace kevra::url {

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo, Component };

// Whether the byte is written as "%XX" under the set.
bool in_encode_set(char byte, EncodeSet set);

// Appends `bytes` to `out`, writing each byte of the set as "%XX" (upper-case hex). Every byte above
// 0x7E is in every set, so encoding UTF-8 text byte by byte encodes each of its code points.
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set);
void percent_encode_append(std::string& out, char byte, EncodeSet set);
std::string percent_encode(std::string_view bytes, EncodeSet set);

// "%XX" with two hex digits becomes that byte; every other byte stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace kevra::url
