/*
 * Checks how EmbeddedAssetTable looks up a path and decompresses its Brotli data. One test
 * compares the real embedded table with the page on disk, and the other builds a table from
 * streams it compresses and damages itself. In both, a missing path and an undecodable stream look
 * the same to the caller: get returns no value.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "context/embedded_files.h"
#include "platform/shell/app_context.h"
#include "tests/support/brotli/brotli_compress.h"

namespace kevra::shell {
namespace {

TEST(EmbeddedAssets, IndexHtmlIsThePlaceholderPageAndNothingElseIsThere) {
  const EmbeddedAssetTable table = context::make_embedded_asset_table();
  std::ifstream in(std::string(KEVRA_SOURCE_DIR) + "/dist-stub/index.html", std::ios::binary);
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that could not be opened also reads as empty, so this stops before a meaningless
  // comparison.
  ASSERT_FALSE(page.empty());

  const auto served = table.get("/index.html");
  ASSERT_TRUE(served);
  EXPECT_EQ(*served, page);
  EXPECT_EQ(served->size(), 472u);
  EXPECT_TRUE(served->starts_with("<!doctype html>\n<!--\n"));
  EXPECT_TRUE(served->ends_with("-->\n<html><body></body></html>\n"));

  for (const char* other : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/index.htm", "/a"}) {
    EXPECT_FALSE(table.get(other)) << other;
  }
  EXPECT_EQ(table.paths(), std::vector<std::string>{"/index.html"});
  EXPECT_TRUE(table.global_csp_hashes().empty());
  // A page without hashes of its own gives a null pointer, not an empty list.
  EXPECT_EQ(table.page_csp_hashes("/index.html"), nullptr);
}

TEST(EmbeddedAssets, DecompressesLargePagesAndRefusesBrokenStreams) {
  std::string large;
  // The growing multiples keep the lines different from each other, so the page is not one
  // repeated block.
  for (int i = 0; large.size() < 3'000'000; ++i) large += "<p>" + std::to_string(i * 7919) + "</p>\n";
  const std::string large_br = test::brotli_compress(large, 5);
  const std::string tiny_br = test::brotli_compress("x");
  ASSERT_FALSE(large_br.empty() || tiny_br.empty());
  const std::string corrupt = "\xff\xff\xff\xff not brotli";
  const std::string cut = large_br.substr(0, large_br.size() / 2);
  // The stream before the extra bytes is complete, so this shows that leftover input is refused
  // too.
  const std::string trailing = tiny_br + "junk";

  const EmbeddedAssetTable table(
      {{"/large", large_br}, {"/tiny", tiny_br}, {"/corrupt", corrupt}, {"/cut", cut}, {"/trailing", trailing}});
  EXPECT_EQ(table.get("/large"), large);  // many times the first output buffer
  EXPECT_EQ(table.get("/tiny"), "x");
  EXPECT_FALSE(table.get("/corrupt"));
  EXPECT_FALSE(table.get("/cut"));
  EXPECT_FALSE(table.get("/trailing"));
}

}  // namespace
}  // namespace kevra::shell
