#include "src/main/window_title.h"

#include <gtest/gtest.h>

namespace kevra::main {
namespace {

constexpr const char kPersianTitle[] = "Morlintavel";
constexpr const char kLatinTitle[] = "Morlintavel \u2014 Source-grounded Paskelon";

TEST(WindowTitle, PersianOnlyForPrimaryLanguage0x29) {
  struct Case {
    os::LangId id;
    const char* title;
  };
  const Case cases[] = {
      {0x0429, kPersianTitle},                                                // Persian (Iran)
      {0x0029, kPersianTitle},                                                // Persian, no region
      {0x7C29, kPersianTitle},                                                // any sublanguage
      {0xFC29, kPersianTitle}, {0x0409, kLatinTitle}, {0x048C, kLatinTitle},  // Dari: low 10 bits are 0x8C
      {0x0401, kLatinTitle},   {0x0000, kLatinTitle}, {0x0C29, kPersianTitle},
      {0x0529, kLatinTitle},  // low 10 bits 0x129: all ten bits count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_title(c.id), c.title) << std::hex << c.id;
  }
}

}  // namespace
}  // namespace kevra::main
