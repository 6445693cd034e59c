// Start-up's reading and writing of the environment: the WebKitGTK defaults and the UI language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/os/ui_language.h"
#include "src/main/webkit_env_defaults.h"
#include "src/main/window_title.h"

namespace kevra {
namespace {

// Sets variables for one test and puts the previous values back afterwards.
class ScopedEnvironment {
 public:
  // A variable that was unset before is removed again, not left as an empty string, because the
  // code under test treats the two differently.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  void set(const std::string& name, std::optional<std::string> value) {
    // Only the first change of a name saves its old value. A second set in the same test would
    // otherwise store the test's own value as the one to restore.
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  // An entry without a value means that the variable did not exist before.
  std::map<std::string, std::optional<std::string>> saved_;
};

// Keeps unset apart from empty, which a plain string could not do.
std::optional<std::string> read(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(WebkitEnvDefaults, OnlyUnsetVariablesBecomeOne) {
  for (const char* name : main::kWebkitEnvDefaults) {
    // The three starting states are a value, an empty value and no variable. Only the last may
    // turn into 1; an empty value counts as set and stays empty.
    for (const std::optional<std::string>& before :
         {std::optional<std::string>("0"), std::optional<std::string>(""), std::optional<std::string>()}) {
      // Declared inside the loop so that each round restores the environment before the next one
      // begins.
      ScopedEnvironment env;
      for (const char* other : main::kWebkitEnvDefaults) env.set(other, "keep");
      env.set(name, before);
      main::apply_webkit_env_defaults();
      EXPECT_EQ(read(name), before ? *before : "1") << name << " was " << before.value_or("(unset)");
      for (const char* other : main::kWebkitEnvDefaults) {
        // Compares the text of the names, since comparing two char pointers would compare
        // addresses.
        if (std::string(other) != name) {
          EXPECT_EQ(read(other), "keep");
        }
      }
    }
  }
  EXPECT_STREQ(main::kWebkitEnvDefaults[0], "WEBKIT_DISABLE_DMABUF_RENDERER");
  EXPECT_STREQ(main::kWebkitEnvDefaults[1], "WEBKIT_DISABLE_COMPOSITING_MODE");
}

TEST(UiLanguage, MapsLocaleNamesToLanguageIds) {
  struct Case {
    const char* locale;
    os::LangId id;
  };
  // An id joins a sublanguage, shifted left by ten bits, with a primary language: fa_IR is 0x0400
  // + 0x29 = 0x0429. fa alone has no sublanguage, and fa_AF falls back to the same 0x0029. Case,
  // encoding and modifier are ignored, and unknown, empty and C locales give 0x0409.
  const Case cases[] = {
      {"fa_IR", 0x0429},  {"fa_IR.UTF-8", 0x0429}, {"fa_IR.utf8@calendar", 0x0429},
      {"fa", 0x0029},     {"fa_AF", 0x0029},       {"FA-ir", 0x0429},
      {"prs_AF", 0x048C}, {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809},
      {"en", 0x0009},     {"ar_SA", 0x0401},       {"de_DE.UTF-8", 0x0407},
      {"C", 0x0409},      {"C.UTF-8", 0x0409},     {"POSIX", 0x0409},
      {"", 0x0409},       {"xx_YY", 0x0409},       {"klingon", 0x0409},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::language_id_for_locale(c.locale), c.id) << c.locale;
  }
}

TEST(UiLanguage, TakesTheFirstSetVariableInGettextOrder) {
  struct Case {
    std::optional<std::string> language, lc_all, lc_messages, lang;
    os::LangId id;
  };
  // The order is LANGUAGE, LC_ALL, LC_MESSAGES, LANG. A value of C also ends the search, so
  // LC_ALL=C gives 0x0409 even though LANG names fa_IR.
  const Case cases[] = {
      {"fa_IR:en_US", "en_US.UTF-8", "en_US.UTF-8", "en_US.UTF-8", 0x0429},
      {":fa", std::nullopt, std::nullopt, "en_US.UTF-8", 0x0029},  // first non-empty entry
      {"", "fa_IR.UTF-8", "en_US.UTF-8", "en_US.UTF-8", 0x0429},   // empty counts as unset
      {std::nullopt, std::nullopt, "fa_IR.UTF-8", "en_US.UTF-8", 0x0429},
      {std::nullopt, std::nullopt, std::nullopt, "fa_IR.UTF-8", 0x0429},
      {std::nullopt, "C", std::nullopt, "fa_IR.UTF-8", 0x0409},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0x0409},
  };
  for (const auto& c : cases) {
    ScopedEnvironment env;
    // All four are set or cleared in every case, so the settings of the machine running the test
    // can't leak in.
    env.set("LANGUAGE", c.language);
    env.set("LC_ALL", c.lc_all);
    env.set("LC_MESSAGES", c.lc_messages);
    env.set("LANG", c.lang);
    EXPECT_EQ(os::user_default_ui_language(), c.id)
        << c.language.value_or("-") << " " << c.lc_all.value_or("-") << " " << c.lang.value_or("-");
  }
}

TEST(UiLanguage, WindowTitleFollowsTheLocaleAtEveryCall) {
  ScopedEnvironment env;
  // LANGUAGE outranks the other variables, so setting it alone is enough here.
  env.set("LANGUAGE", "fa_IR");
  EXPECT_EQ(main::window_title(), "Morlintavel");
  // The title has to change within the same process, which would fail if the first result were
  // cached.
  env.set("LANGUAGE", "en_US");
  EXPECT_EQ(main::window_title(), "Morlintavel \u2014 Source-grounded Paskelon");
}

}  // namespace
}  // namespace kevra
