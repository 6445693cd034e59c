/*
 * Checks how the installer's language choice is read back from the registry. The pure steps come
 * first: taking a number from tool output, mapping it to a language code and listing the vendor
 * names to try. The FakeReg tests then run boot_language as a whole against a shell script called
 * reg, which is found through PATH. They read the script's log to see which keys were asked for
 * and in what order.
 */
#include "src/main/boot_language.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kevra::main {
namespace {

namespace fs = std::filesystem;

// Only the last token separated by white space counts, and all of it must be a decimal number,
// with one leading plus sign allowed. The largest value is 4294967295; 4294967296 no longer fits
// in 32 bits and gives no number.
TEST(BootLanguage, LastTokenNumber) {
  struct Case {
    std::string output;
    std::optional<std::uint32_t> number;
  };
  const Case cases[] = {
      {"\r\nHKEY_CURRENT_USER\\Software\\kevra\\Kevra-quorvellin\r\n    Installer Language    REG_SZ    1065\r\n\r\n",
       1065},
      {"1033   \n\n   \t", 1033},
      {"+1065", 1065},
      {"4294967295", 4294967295u},
      {"007", 7},
      {"a\xC2\xA0"
       "1025\xE2\x80\xA8",
       1025},  // no-break space and line separator are white space
      {"\xFF 1033", 1033},
      {"", std::nullopt},
      {" \n\t ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++1065", std::nullopt},
      {"-1065", std::nullopt},
      {"0x429", std::nullopt},
      {"1065.", std::nullopt},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"1065\xE2\x80\x8B", std::nullopt},  // zero-width space is not white space
      {"1065\xFF", std::nullopt},          // an ill-formed byte is a replacement character
      {"\xD9\xA1\xD9\xA0", std::nullopt},  // Arabic-Indic digits are not decimal digits here
  };
  for (const auto& c : cases) EXPECT_EQ(last_token_number(c.output), c.number) << c.output;
}

// The low ten bits of a language id hold the primary language. 1025 is 0x401 and 3073 is 0xC01,
// and both leave 0x01, so both are ar. 1065 is 0x429 and leaves 0x29, the same as the bare id. An
// unlisted language gives an empty string.
TEST(BootLanguage, PrimaryLanguage) {
  EXPECT_EQ(language_for(1065), "fa");
  EXPECT_EQ(language_for(1033), "en");
  EXPECT_EQ(language_for(1025), "ar");
  EXPECT_EQ(language_for(3073), "ar");
  EXPECT_EQ(language_for(0x29), "fa");
  EXPECT_EQ(language_for(1036), "");
  EXPECT_EQ(language_for(0), "");
}

// The publisher comes first if there is one, followed by the second dot-separated part of the
// identifier. An empty second part still counts as a name, while an identifier without a dot adds
// none.
TEST(BootLanguage, VendorNames) {
  using V = std::vector<std::string>;
  EXPECT_EQ(vendor_names(std::nullopt, "io.kevra.desktop.quorvellin"), V{"kevra"});
  EXPECT_EQ(vendor_names(std::nullopt, "io.kevra"), V{"kevra"});
  EXPECT_EQ(vendor_names(std::nullopt, "io..x"), V{""});
  EXPECT_EQ(vendor_names(std::nullopt, "nodot"), V{});
  EXPECT_EQ(vendor_names(std::string("Acme"), "a.b.c"), (V{"Acme", "b"}));
  EXPECT_EQ(vendor_names(std::string("Acme"), "nodot"), V{"Acme"});
}

// A fake "reg" first on PATH: it logs its arguments and prints what the test put for the key.
class FakeReg : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("kevra-fake-reg-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    ::setenv("KEVRA_FAKE_REG_DIR", dir_.c_str(), 1);
    ::setenv("PATH", (dir_.string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // The script logs each argument in brackets, then turns the backslashes of the key into
  // underscores and prints the file of that name. HKCU\Software\kevra\Kevra-quorvellin is read
  // from HKCU_Software_kevra_Kevra-quorvellin. It exits with 1 even when it has printed a value,
  // so the tests also show that the exit status does not discard the output.
  void install_reg() {
    const fs::path reg = dir_ / "reg";
    std::ofstream(reg) << "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$KEVRA_FAKE_REG_DIR/log\"; done\n"
                          "echo >> \"$KEVRA_FAKE_REG_DIR/log\"\n"
                          "key=$(printf '%s' \"$2\" | tr '\\\\' '_')\n"
                          "echo 'ERROR: The system was unable to find the specified registry key or value.' >&2\n"
                          "[ -f \"$KEVRA_FAKE_REG_DIR/$key\" ] && cat \"$KEVRA_FAKE_REG_DIR/$key\"\n"
                          "exit 1\n";
    // A newly written file is not executable, and without this the script could not be started.
    fs::permissions(reg, fs::perms::owner_all);
  }
  // The file name must follow the same underscore rule as the script, or the script finds no
  // value.
  void value_for(const std::string& vendor, const std::string& product, const std::string& output) {
    std::ofstream(dir_ / ("HKCU_Software_" + vendor + "_" + product)) << output;
  }
  // Gives an empty string when the log does not exist, which is how a test sees that the script
  // never ran.
  std::string log() const {
    std::ifstream in(dir_ / "log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static shell::AppSettings settings(std::optional<std::string> publisher, std::string identifier) {
    shell::AppSettings s;
    s.publisher = std::move(publisher);
    s.identifier = std::move(identifier);
    s.product_name = "Kevra-quorvellin";
    return s;
  }

  fs::path dir_;
  std::string saved_path_;
};

TEST_F(FakeReg, QueriesTheVendorKeyAndReadsAFailingToolsNumber) {
  install_reg();
  value_for("kevra", "Kevra-quorvellin", "\r\n    Installer Language    REG_SZ    1065\r\n\r\n");
  EXPECT_EQ(boot_language(settings(std::nullopt, "io.kevra.desktop.quorvellin")), "fa");
  EXPECT_EQ(log(), "[query][HKCU\\Software\\kevra\\Kevra-quorvellin][/v][Installer Language]\n");
}

TEST_F(FakeReg, NoValueGivesEmpty) {
  install_reg();
  EXPECT_EQ(boot_language(settings(std::nullopt, "io.kevra.desktop.quorvellin")), "");
}

// Both vendors have a value, but the log shows a single query: the first number found ends the
// lookup.
TEST_F(FakeReg, PublisherFirstAndTheFirstNumberDecides) {
  install_reg();
  value_for("Acme", "Kevra-quorvellin", "1033\n");
  value_for("kevra", "Kevra-quorvellin", "1065\n");
  EXPECT_EQ(boot_language(settings(std::string("Acme"), "io.kevra.x")), "en");
  EXPECT_EQ(log(), "[query][HKCU\\Software\\Acme\\Kevra-quorvellin][/v][Installer Language]\n");
}

TEST_F(FakeReg, NoNumberMovesOnButAnotherLanguageStops) {
  install_reg();
  // The trailing dot makes this no number, so the second vendor is asked and its 1025 gives ar.
  value_for("Acme", "Kevra-quorvellin", "1065.\n");
  value_for("kevra", "Kevra-quorvellin", "1025");
  EXPECT_EQ(boot_language(settings(std::string("Acme"), "io.kevra.x")), "ar");

  value_for("Acme", "Kevra-quorvellin", "1036");  // French: a number, so the lookup ends empty
  EXPECT_EQ(boot_language(settings(std::string("Acme"), "io.kevra.x")), "");
  // The log grows over both calls: two queries from the first and one from the second.
  EXPECT_EQ(log(),
            "[query][HKCU\\Software\\Acme\\Kevra-quorvellin][/v][Installer Language]\n"
            "[query][HKCU\\Software\\kevra\\Kevra-quorvellin][/v][Installer Language]\n"
            "[query][HKCU\\Software\\Acme\\Kevra-quorvellin][/v][Installer Language]\n");
}

TEST_F(FakeReg, MissingToolOrNoVendorGivesEmpty) {
  ::setenv("PATH", dir_.c_str(), 1);  // no "reg" anywhere
  // A tool that can't be started is treated like a missing value.
  EXPECT_EQ(boot_language(settings(std::string("Acme"), "io.kevra.x")), "");
  install_reg();
  value_for("kevra", "Kevra-quorvellin", "1065");
  // No publisher and no dot in the identifier leave no vendor to ask, even though a value is
  // stored.
  EXPECT_EQ(boot_language(settings(std::nullopt, "nodot")), "");
  EXPECT_EQ(log(), "");  // no query ran
}

}  // namespace
}  // namespace kevra::main
