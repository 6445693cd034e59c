// The pure rules of the installer download: file names, kinds, the lenient base64, the percent and
// the event payload, and how each kind is started.
#include <gtest/gtest.h>

#include <string>

#include "src/main/update/decode_base64.h"
#include "src/main/update/installer_file_name.h"
#include "src/main/update/installer_launch.h"
#include "src/main/update/update_progress.h"

namespace kevra::main {
namespace {

// The cases fix the order of the cleaning: cut after the last slash or backslash, drop characters
// outside ASCII letters, digits, dot, hyphen and underscore, strip dots at both ends, then refuse
// a name that is empty or too long. "a b/c\\d e.msi" is cut to "d e.msi" and loses its blank,
// giving "de.msi".
TEST(InstallerFileName, CleansTheLastPartOfThePath) {
  // 124 letters and ".deb" make 128 bytes, the longest name accepted. The length counts after the
  // outer dots are gone, so the same name between two dots still passes.
  const std::string n128 = std::string(124, 'a') + ".deb";
  struct Case {
    std::string filename;
    std::optional<std::string> name;
  } cases[] = {
      {R"(C:\Users\me\Downloads\Kevra Setup 2.exe)", "KevraSetup2.exe"},
      {"..Kevra.EXE..", "Kevra.EXE"},
      {"dir/sub/", std::nullopt},
      {R"(dir\)", std::nullopt},
      {"....", std::nullopt},
      {"", std::nullopt},
      {"\xd9\x83\xd9\x8a\xd9\x81\xd8\xb1\xd8\xa7.exe", "exe"},  // non-ASCII letters dropped, then no dot left
      {"a b/c\\d e.msi", "de.msi"},
      {"ké-v_r.a.AppImage", "k-v_r.a.AppImage"},
      {n128, n128},
      {"." + n128 + ".", n128},
      {"a" + n128, std::nullopt},  // 129 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(installer_file_name(c.filename), c.name) << c.filename;
}

// Only the last ending counts, so "a.exe.zip" has no kind, and the dot is required. The bare "exe"
// that cleaning can leave behind therefore names no installer.
TEST(InstallerFileName, KindsByTheEndingInAnyCase) {
  EXPECT_EQ(installer_kind("a.EXE"), InstallerKind::Exe);
  EXPECT_EQ(installer_kind("a.Msi"), InstallerKind::Msi);
  EXPECT_EQ(installer_kind("x.AppImage"), InstallerKind::AppImage);
  EXPECT_EQ(installer_kind("x.deb"), InstallerKind::Deb);
  for (const char* name : {"exe", "a.exe.zip", "a.rpm", "deb", "a.appimg", ""}) {
    EXPECT_EQ(installer_kind(name), std::nullopt) << name;
  }
}

// Turns the result into an optional that a case table can hold, and checks on the way that a
// refusal carries the one expected text.
std::optional<std::string> decoded(std::string_view text) {
  auto bytes = decode_base64(text);
  if (!bytes) {
    EXPECT_EQ(bytes.error(), "bad base64");
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

// Blanks are skipped, the first "=" ends the reading whatever follows, and another foreign
// character refuses the whole text, even after complete groups. Bits that fill no byte are
// dropped: "YW=Jj" reads two characters, 12 bits, which give "a" and 4 unused bits.
TEST(DecodeBase64, LenientRules) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"YWJj", "abc"},
      {" Y\tW\r\nJ j \n", "abc"},
      {"YWJj=", "abc"},
      {"YWJj=*** not base64 at all \x01\xff", "abc"},
      {"YW=Jj", "a"},
      {"YW*Jj", std::nullopt},
      {"YWJj*", std::nullopt},
      {"YWJj-_", std::nullopt},  // the URL-safe alphabet is not ours
      {"YQ", "a"},               // two characters give one byte
      {"YWI", "ab"},
      {"Y", ""},
      {"", ""},
      {" \r\n\t", ""},
      {"=", ""},
      {"////", "\xff\xff\xff"},
      {"AAAAAAAAAAAA", std::string(9, '\0')},
      {"YWJjZGVmZ2hp", "abcdefghi"},
      {"YWJjZGVm\nZ2hp", "abcdefghi"},
      {"YWJjZGVmZ2hpa", "abcdefghi"},
      {"YWJjZGVmZ2hpa\x80", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.text), c.bytes) << c.text;
}

TEST(DecodeBase64, AgreesWithAPlainDecoderAcrossGroupAndBlankPositions) {
  // Every byte value, with line breaks at every possible offset of the fast path's groups.
  std::string raw;
  // 7 shares no factor with 256, so 768 steps run through all byte values three times. 768 also
  // divides by 3, so the encoding needs no padding.
  for (int i = 0; i < 256 * 3; ++i) raw.push_back(static_cast<char>(i * 7 % 256));
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (std::size_t i = 0; i + 2 < raw.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended over their neighbours. The first
    // bytes 0, 7, 14 give 0x00070E, whose six-bit parts 0, 0, 28, 14 encode as "AAcO".
    const unsigned v = (static_cast<unsigned char>(raw[i]) << 16) | (static_cast<unsigned char>(raw[i + 1]) << 8) |
                       static_cast<unsigned char>(raw[i + 2]);
    for (int s = 18; s >= 0; s -= 6) encoded.push_back(alphabet[(v >> s) & 63]);
  }
  for (std::size_t every : {1, 3, 5, 7, 76, 1000}) {
    std::string broken;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      // A blank also precedes the first character. With a distance of 3 the blanks fall at 0, 3,
      // 6, 9 and so reach all four offsets within a group of four.
      if (i % every == 0) broken += (every % 2 == 0) ? "\r\n" : " ";
      broken.push_back(encoded[i]);
    }
    EXPECT_EQ(decoded(broken), raw) << every;
  }
}

// A total of 0 means unknown and gives -1 instead of a division. Received bytes beyond the total
// stay at 100.
TEST(UpdateProgress, PercentAndPayload) {
  EXPECT_EQ(update_percent(0, 0), -1);
  EXPECT_EQ(update_percent(12345, 0), -1);
  EXPECT_EQ(update_percent(2, 3), 67);
  EXPECT_EQ(update_percent(1, 3), 33);
  EXPECT_EQ(update_percent(1, 200), 1);  // 0.5 rounds away from zero
  EXPECT_EQ(update_percent(1, 201), 0);
  EXPECT_EQ(update_percent(4, 3), 100);
  EXPECT_EQ(update_percent(0, 3), 0);
  EXPECT_EQ(update_percent(UINT64_MAX, 1), 100);
  EXPECT_EQ(update_percent(512, 2048), 25);
  EXPECT_EQ(update_progress_json({512, 2048, 25}), R"({"received":512,"total":2048,"percent":25})");
  // The largest 64-bit count must keep its exact digits; passed through a double it would end in
  // 616.
  EXPECT_EQ(update_progress_json({18446744073709551615ull, 0, -1}),
            R"({"received":18446744073709551615,"total":0,"percent":-1})");
}

// The two Windows kinds go through "start", which takes a first quoted argument as the window
// title, so the empty argument keeps the path from being read as one. An AppImage is itself the
// program, and a deb goes to the desktop's opener.
TEST(InstallerLaunch, ByKind) {
  const auto msi = installer_launch(InstallerKind::Msi, "/c/x.msi");
  EXPECT_EQ(msi.program, "cmd");
  EXPECT_EQ(msi.args, (std::vector<std::string>{"/C", "start", "", "/c/x.msi", "/S", "/UPDATE", "/R"}));
  EXPECT_EQ(msi.creation_flags, 0x08000000u);
  EXPECT_EQ(installer_launch(InstallerKind::Exe, "/c/x.exe").args,
            (std::vector<std::string>{"/C", "start", "", "/c/x.exe", "/S", "/UPDATE", "/R"}));
  const auto appimage = installer_launch(InstallerKind::AppImage, "/c/x.AppImage");
  EXPECT_EQ(appimage.program, "/c/x.AppImage");
  EXPECT_TRUE(appimage.args.empty());
  const auto deb = installer_launch(InstallerKind::Deb, "/c/x.deb");
  EXPECT_EQ(deb.program, "xdg-open");
  EXPECT_EQ(deb.args, std::vector<std::string>{"/c/x.deb"});
}

}  // namespace
}  // namespace kevra::main
