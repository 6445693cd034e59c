/*
 * Checks the page shown when the server cannot be reached. html_escape protects the title in
 * markup, retry_target_literal protects the address inside the page's script, and
 * offline_page_html puts both into the template with the error number. The tests cover the two
 * escapes alone, then the filled page, then the template's fixed texts and its retry timer.
 */
#include "src/main/offline_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kevra::main {
namespace {

// Moves on by one character after each hit, so overlapping matches count: "aa" occurs twice in
// "aaa".
size_t count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(OfflinePage, HtmlEscapeReplacesInOrder) {
  EXPECT_EQ(html_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  EXPECT_EQ(html_escape("&lt;"), "&amp;lt;");  // "&" first, so existing references are not kept
  EXPECT_EQ(html_escape("Morlintavel — Source-grounded Paskelon"), "Morlintavel — Source-grounded Paskelon");
}

TEST(OfflinePage, RetryTargetReadsBackAsTheAddress) {
  EXPECT_EQ(retry_target_literal("https://app.example/app/q?standalone=1&sv=1.0.0.13"),
            "\"https://app.example/app/q?standalone=1&sv=1.0.0.13\"");
  EXPECT_EQ(retry_target_literal("https://h/\"\\</script>\n"), "\"https://h/\\\"\\\\\\u003c/script>\\n\"");
}

TEST(OfflinePage, PageCarriesTitleStatusAndRetryTarget) {
  // The title contains a placeholder's own spelling, so filling the slots one after another over
  // the whole page would replace text inside it. The address carries an end tag for the same kind
  // of check in the script.
  const std::string page = offline_page_html("A<b>&\"{{DETAIL}}", 13, "https://h/x?a=1&b=</script>");
  // The title twice, escaped, and a title that looks like a placeholder stays text.
  EXPECT_EQ(count(page, "A&lt;b&gt;&amp;&quot;{{DETAIL}}"), 2u);
  EXPECT_NE(page.find("<title>A&lt;b&gt;&amp;&quot;{{DETAIL}}</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>A&lt;b&gt;&amp;&quot;{{DETAIL}}</h1>"), std::string::npos);
  EXPECT_NE(page.find("<small>کدِ خطا · error 13</small>"), std::string::npos);
  EXPECT_NE(page.find("var U=\"https://h/x?a=1&b=\\u003c/script>\";"), std::string::npos);
  // The address cannot close the script element early: the only "</script" is the page's own.
  EXPECT_EQ(count(page, "</script"), 1u);
  // No slot may be left unfilled.
  EXPECT_EQ(page.find("{{TITLE}}"), std::string::npos);
  EXPECT_EQ(page.find("{{RETRY_TARGET}}"), std::string::npos);
}

TEST(OfflinePage, TemplateHasTheFixedTextsAndBehaviour) {
  const std::string page = offline_page_html("T", 0, "https://h/");
  // The doctype must be the very first text, since anything else ahead of it can put a browser
  // into quirks mode.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<html lang=\"fa\" dir=\"rtl\">"), std::string::npos);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("content=\"width=device-width,initial-scale=1\""), std::string::npos);
  EXPECT_NE(page.find("<div style=\"font-size:44px\">\xF0\x9F\x93\xA1</div>"), std::string::npos);
  EXPECT_NE(
      page.find("<p>به کارسازِ کورا دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره میکوشیم.</p>"),
      std::string::npos);
  EXPECT_NE(page.find("<p class=\"en\">The Kevra server cannot be reached. Check the internet connection — we "
                      "retry every 10 seconds.</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<button id=\"r\">دوباره بکوش · Retry</button>"), std::string::npos);
  EXPECT_NE(page.find("location.replace(U)"), std::string::npos);
  EXPECT_NE(page.find("setInterval(go,10000)"), std::string::npos);
  EXPECT_NE(page.find("background:#0b1220"), std::string::npos);
  EXPECT_NE(page.find("background:#2f8f5b"), std::string::npos);
}

}  // namespace
}  // namespace kevra::main
